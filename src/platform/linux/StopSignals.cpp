/*
 * Turns SIGINT, SIGTERM and SIGHUP into reads of a signalfd, and keeps an eventfd by which another
 * thread can end a wait early. The constructor blocks the three signals in the calling thread,
 * which threads it starts later also have blocked, so they are left for the descriptor; take()
 * reads what is pending and keeps the first signal in m_signal. The waits poll the signalfd, the
 * eventfd and, when asked, standard output, and return m_signal, so a caller sees a stop as soon
 * as one is taken. writeOutput writes to standard output in pieces while still taking signals, and
 * gives up waiting once a stop has come.
 */
#include "platform/StopSignals.h"

#include "platform/Display.h"
#include "platform/linux/DescriptorLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace s::platform {

namespace {

sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// A pipe that reports room takes a write of up to PIPE_BUF bytes whole, so such a piece never
// blocks. Cut at the last newline inside it, so that a stop between pieces leaves whole lines.
std::size_t pieceSize(std::string_view text)
{
    // E.g. with PIPE_BUF 4096, a 5000-byte text whose last newline within the first 4096 bytes is
    // at 3999 gives a piece of 4000; with no newline there, a piece of 4096.
    if (text.size() <= PIPE_BUF)
        return text.size();
    const std::size_t newline = text.substr(0, PIPE_BUF).rfind('\n');
    return newline == std::string_view::npos ? PIPE_BUF : newline + 1;
}

}  // namespace

StopSignals::StopSignals()
{
    const sigset_t set = stopSet();
    // Ignored so that writing to a closed output fails with EPIPE, which writeOutput reports,
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Only a blocked signal stays pending for the signalfd to read; when blocking fails, no
    // signalfd is made.
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0)
        m_descriptor = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    m_wakeDescriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

StopSignals::~StopSignals()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (m_wakeDescriptor >= 0)
        ::close(m_wakeDescriptor);
}

void StopSignals::wake()
{
    // A full counter (EAGAIN) is a wake still to be taken, which is all a wake is.
    if (m_wakeDescriptor < 0)
        return;
    const std::uint64_t one = 1;
    // A write that fails leaves nothing else to do.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeDescriptor, &one, sizeof one);
}

void StopSignals::take()
{
    signalfd_siginfo info{};
    // The descriptor does not block, so this reads every pending signal and stops when none is
    // left.
    while (::read(m_descriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        // Only the first stop is kept: SIGTERM and then SIGINT leave SIGTERM.
        if (m_signal == 0)
            m_signal = static_cast<int>(info.ssi_signo);
    }
}

bool StopSignals::takeThrough(Display& display)
{
    auto* loop = dynamic_cast<DescriptorLoop*>(&display);
    // False when there is no signalfd or the display is not a DescriptorLoop; signals are then
    // taken only by the waits below.
    return m_descriptor >= 0 && loop != nullptr && loop->watchDescriptor(m_descriptor, POLLIN, [this](short) { take(); });
}

int StopSignals::wait(int milliseconds)
{
    bool outputReady = false;
    return waitForOutput(milliseconds, false, outputReady);
}

int StopSignals::waitForOutput(int milliseconds, bool output, bool& outputReady)
{
    bool woken = false;
    return waitForOutput(milliseconds, output, outputReady, woken);
}

int StopSignals::waitForOutput(int milliseconds, bool output, bool& outputReady, bool& woken)
{
    outputReady = false;
    woken = false;
    // Without a signalfd, nothing is waited for and the signal already taken is returned.
    if (m_descriptor < 0)
        return m_signal;
    // A descriptor of -1 is passed over by poll.
    pollfd ready[3] = {{m_descriptor, POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}, {STDOUT_FILENO, POLLOUT, 0}};
    // A signal with a handler of its own only ends this wait early.
    if (::poll(ready, output ? 3 : 2, m_signal != 0 ? 0 : milliseconds) > 0) {
        if ((ready[0].revents & POLLIN) != 0)
            take();
        if ((ready[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            // Reading resets the counter, so several wakes before this read end one wait.
            woken = ::read(m_wakeDescriptor, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
        }
        // Any event on the output counts, an error or hangup too, so the write that follows
        // reports the failure.
        outputReady = output && ready[2].revents != 0;
    }
    return m_signal;
}

StopSignals::Written StopSignals::writeOutput(std::string_view text, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // A negative timeout waits without a deadline; the clamp only keeps the deadline from lying
    // before now.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    Written written;
    while (written.bytes < text.size()) {
        pollfd ready[2] = {{STDOUT_FILENO, POLLOUT, 0}, {m_descriptor, POLLIN, 0}};
        const bool stopped = m_signal != 0;
        // Without a timeout, poll waits until there is room or a signal; once a stop has come,
        // each poll only looks and returns at once.
        int wait = stopped ? 0 : -1;
        if (timeoutMs >= 0)
            wait = static_cast<int>(std::max<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0));
        // Once stopped, the signalfd is no longer watched, and only the output's state is looked
        // at.
        const bool signals = !stopped && m_descriptor >= 0;
        const int count = ::poll(ready, signals ? 2 : 1, wait);
        if (count < 0 && errno != EINTR) {
            written.error = errno;
            break;
        }
        // A timeout or a poll cut short by a signal: with nothing left to wait for, stop here;
        // else wait again with the time that remains.
        if (count <= 0) {
            if (wait == 0)
                break;
            continue;
        }
        if (signals && (ready[1].revents & POLLIN) != 0)
            take();
        // POLLNVAL means standard output is not an open descriptor.
        if ((ready[0].revents & POLLNVAL) != 0) {
            written.error = EBADF;
            break;
        }
        // Only a signal was ready; the loop goes round with the stop now seen.
        if (ready[0].revents == 0)
            continue;
        const std::string_view rest = text.substr(written.bytes);
        // Each piece is at most PIPE_BUF bytes, so a pipe that reported room takes it whole
        // without blocking.
        const ssize_t sent = ::write(STDOUT_FILENO, rest.data(), pieceSize(rest));
        if (sent > 0) {
            written.bytes += static_cast<std::size_t>(sent);
        } else if (sent == 0 || (errno != EINTR && errno != EAGAIN)) {
            // Nothing taken from a piece the output said it had room for would only repeat.
            written.error = sent == 0 ? EIO : errno;
            break;
        }
    }
    return written;
}

const char* StopSignals::nameOf(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    // Any other signal number gets the general word.
    default:
        return "signal";
    }
}

}  // namespace s::platform
