// A test driver: records generated changes through the real recorder, so that tests can kill it,
// run two at once, or reopen what it left.
//   ostrel_history_driver FILE burst N   appends N changes "/burst/fI" (I from 1) in cycles of 500,
//                                        50,000 a second, printing "appended I" after each cycle
//   ostrel_history_driver FILE hold      records until a signal ends it
//   ostrel_history_driver FILE open      opens the file and stops
// What the recorder says is printed as "notice: TEXT"; its state as "state NAME [pid]".
#include "HistoryTestSupport.h"

#include "history/HistoryRecorder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using s::history::HistoryStatus;

const char* stateName(HistoryStatus::State state)
{
    switch (state) {
    case HistoryStatus::State::Starting:
        return "starting";
    case HistoryStatus::State::Recording:
        return "recording";
    case HistoryStatus::State::Paused:
        return "paused";
    case HistoryStatus::State::HeldByOther:
        return "held-by-other";
    case HistoryStatus::State::Stopped:
        return "stopped";
    }
    return "?";
}

void printState(const s::history::HistoryRecorder& recorder)
{
    const HistoryStatus status = recorder.status();
    std::printf("state %s %d\n", stateName(status.state), status.otherPid);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    s::history::HistoryRecorder::Options options;
    options.path = argv[1];
    options.batchDelay = std::chrono::milliseconds(50);
    options.notice = [](const std::string& text) {
        std::printf("notice: %s\n", text.c_str());
        std::fflush(stdout);
    };
    s::history::HistoryRecorder recorder(options);
    recorder.start();
    recorder.flush();
    printState(recorder);
    const std::string mode = argv[2];
    if (mode == "burst" && argc == 4) {
        const long total = std::atol(argv[3]);
        const auto program = s::testing::makeProcess(static_cast<int>(::getpid()), "driver", "/bin/driver", "root");
        auto next = std::chrono::steady_clock::now();
        for (long at = 1; at <= total;) {
            s::testing::ChangeList cycle;
            for (int i = 0; i < 500 && at <= total; ++i, ++at)
                cycle.add(1796083200000 + at, fa::ChangeKind::Created, "/burst/f" + std::to_string(at), program);
            recorder.append(cycle.all());
            std::printf("appended %ld\n", at - 1);
            std::fflush(stdout);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    } else if (mode == "hold") {
        for (;;)
            ::pause();
    } else if (mode != "open") {
        return 2;
    }
    recorder.stop();
    const HistoryStatus status = recorder.status();
    std::printf("done recorded %llu not-recorded %llu\n", static_cast<unsigned long long>(status.recorded),
                static_cast<unsigned long long>(status.notRecorded));
    return 0;
}
