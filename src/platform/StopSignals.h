#pragma once

#include <cstddef>
#include <string_view>

namespace s::platform {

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
    // Waits up to milliseconds for a stop signal; the first one taken (at once when one came
    // earlier), or 0.
    int wait(int milliseconds);

    struct Written {
        std::size_t bytes = 0;
        // The error number of a failed write, else 0.
        int error = 0;
    };
    // Writes text to the standard output in pieces that a pipe takes whole, each ending at a
    // newline where one is in reach. Until a stop signal is taken it waits for room as long as
    // the reader needs; once one is (also while waiting), it writes only what the output takes
    // at once. Fewer bytes without an error: the stop cut the text short.
    Written writeOutput(std::string_view text);

    // "SIGINT", "SIGTERM", "SIGHUP", or "signal" for another number.
    static const char* nameOf(int signal);

private:
    // Takes what arrived on the descriptor.
    void take();

    int m_descriptor = -1;
    int m_signal = 0;
};

}  // namespace s::platform
