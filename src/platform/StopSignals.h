#pragma once

#include <cstddef>
#include <string_view>

namespace s::platform {

class Display;

// The requests to end a console program (SIGINT, SIGTERM and SIGHUP), taken through a
// descriptor, and the program's standard output, whose writes wait for room and for those
// requests at once: a reader that stops reading cannot keep the program from ending.
class StopSignals {
public:
    // Blocks the signals in the calling thread and so in every thread it starts afterwards, so
    // that they are only ever taken here; make it before any thread is started. Also ignores
    // SIGPIPE, so that writing to a closed output fails instead of ending the program.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the signals could not be taken over.
    bool isReady() const { return m_descriptor >= 0; }
    // The first stop signal taken, or 0.
    int getSignal() const { return m_signal; }
    // Has the loop of the calling thread's display take the stop signals as they come, so that a
    // wait of that loop ends at one and getSignal() tells it; the display must outlive the watch
    // or end it first. False when the display cannot wait on them (then wait() must be asked).
    bool takeThrough(Display& display);
    // Waits up to milliseconds for a stop signal; the first one taken (at once when one came
    // earlier), or 0.
    int wait(int milliseconds);

    struct Written {
        std::size_t bytes = 0;
        // The error number of a failed write, else 0.
        int error = 0;
    };
    // Writes text to the standard output in pieces that a pipe takes whole, each ending at a
    // newline where one is in reach. With a negative timeout, it waits for room as long as the
    // reader needs until a stop signal is taken, and after that (also while waiting) writes only
    // what the output takes at once; otherwise it waits for room timeoutMs at most in all (0:
    // not at all). Fewer bytes without an error: the output had no room (in time).
    Written writeOutput(std::string_view text, int timeoutMs = -1);
    // Waits up to milliseconds for a stop signal or, with output, for room in the standard
    // output (outputReady tells). The first stop signal taken (at once when one came earlier),
    // or 0.
    int waitForOutput(int milliseconds, bool output, bool& outputReady);
    // The same wait, which wake() also ends (woken tells, and the wake is taken).
    int waitForOutput(int milliseconds, bool output, bool& outputReady, bool& woken);
    // From any thread, never blocking: ends the current wait of waitForOutput, or the next one.
    // Wakes given before that wait count once.
    void wake();
    // False when wakes cannot be given (no descriptor could be made for them): then a wait ends
    // only by its time, a signal or room.
    bool canWake() const { return m_wakeDescriptor >= 0; }

    // "SIGINT", "SIGTERM", "SIGHUP", or "signal" for another number.
    static const char* nameOf(int signal);

private:
    // Takes what arrived on the descriptor.
    void take();

    int m_descriptor = -1;
    int m_wakeDescriptor = -1;
    int m_signal = 0;
};

}  // namespace s::platform
