// A stand-in for ostrel-watcher that breaks the protocol in the way the last component of the
// requested directory names, so that the program's side can be tested against every fault.
#include "platform/ChangeProcess.h"
#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/linux/WatcherFrames.h"

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace frames = s::platform::linux_impl::watcher_frames;
using namespace s::platform;

// Every read and send goes through descriptor 3, and any failure on it ends the process with
// status 1. Because send is used, the descriptor must be a socket.
constexpr int kChannel = 3;

// Loops because send may write only part of the bytes. MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE.
void sendAll(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = ::send(kChannel, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            ::_exit(1);
        sent += static_cast<std::size_t>(wrote);
    }
}

// Gives the bytes of one added-entry record for name. The writer gets 256 bytes of room, and the
// string is then cut to what it wrote.
std::string recordsNaming(const char* name)
{
    std::string bytes(256, '\0');
    ChangeRecordWriter writer(reinterpret_cast<std::byte*>(bytes.data()), bytes.size());
    writer.put(kChangeAdded, {}, name, EntryKind::NotDirectory);
    bytes.resize(writer.size());
    return bytes;
}

// The scenario: the requested directory's last component.
std::string readScenario()
{
    // Holds every byte read so far. Each round rescans the complete frames from the start and
    // skips those that are not a Watch.
    std::string in;
    char buffer[8192];
    for (;;) {
        frames::Frame frame;
        std::size_t size = 0;
        std::string_view rest(in);
        while (frames::peekFrame(rest, frame, size) == frames::Status::Complete) {
            std::uint32_t watch = 0;
            std::string_view path;
            if (frame.type == frames::Type::Watch && frames::readWatch(frame.payload, watch, path))
                return std::string(path.substr(path.rfind('/') + 1));
            rest.remove_prefix(size);
        }
        // The stream ends, or fails, before any Watch frame arrives: exit with status 1.
        const ssize_t got = ::read(kChannel, buffer, sizeof buffer);
        if (got <= 0)
            ::_exit(1);
        in.append(buffer, static_cast<std::size_t>(got));
    }
}

// Keeps the channel open until the program closes it, then exits with status 0. This way only
// "ends" and "cut-short" close the stream on their own.
void waitForTheEnd()
{
    char byte;
    while (::read(kChannel, &byte, 1) > 0) {
    }
    ::_exit(0);
}

}  // namespace

int main()
{
    // Frames go out in a fixed order: hello, watch-started, a records frame, then the fault. Each
    // earlier fault sends what is built so far and waits.
    const std::string scenario = readScenario();
    std::string out;
    if (scenario == "garbage-greeting") {
        // Raw text arrives where the hello frame should be.
        sendAll("this is no frame at all");
        waitForTheEnd();
    }
    // A helper of the version before process records.
    frames::appendHello(out, {scenario == "old-version" ? 1U : frames::kProtocolVersion,
                              scenario == "not-capable" ? frames::HelperState::Incapable : frames::HelperState::Capable});
    if (scenario == "not-capable" || scenario == "old-version") {
        sendAll(out);
        waitForTheEnd();
    }
    // Answers for watch 1, whatever number the Watch frame carried.
    frames::appendWatchStarted(out, 1, scenario == "refused" ? kErrorNotSupported : kErrorSuccess);
    if (scenario == "refused") {
        sendAll(out);
        waitForTheEnd();
    }
    // Every other scenario first streams a sound record, which must reach the client.
    frames::appendRecords(out, 1, recordsNaming("sound"));
    if (scenario == "ends") {
        sendAll(out);
        ::_exit(0);
    } else if (scenario == "garbage") {
        // The bytes come after the whole records frame, so "sound" is already delivered when the
        // fault comes.
        out += "\x01\x02\x03\x04\x05\x06\x07\x08 garbage";
    } else if (scenario == "huge-length") {
        out += std::string("\xff\xff\xff\xff\x03\x00\x00\x00", 8);
    } else if (scenario == "broken-chain") {
        // The two records are built so that the first four bytes, overwritten below with 4096,
        // point far beyond the 2 records' bytes.
        std::string records = recordsNaming("x") + recordsNaming("y");
        const std::uint32_t pastTheEnd = 4096;
        std::memcpy(records.data(), &pastTheEnd, sizeof pastTheEnd);
        frames::appendRecords(out, 1, records);
    } else if (scenario == "lying-process") {
        // A process record whose name is said to be longer than the record holds.
        std::string records(256, '\0');
        ChangeRecordWriter writer(reinterpret_cast<std::byte*>(records.data()), records.size());
        const ProcessRecordFields fields{4242, 0, static_cast<std::uint8_t>(ProcessState::Known), 0, 15, 0, 0};
        std::string payload(reinterpret_cast<const char*>(&fields), sizeof fields);
        payload += "touch";
        writer.put(kChangeProcess, {}, payload);
        // Follows the broken process record and must never reach the client.
        writer.put(kChangeAdded, {}, "never-whole", EntryKind::NotDirectory);
        records.resize(writer.size());
        frames::appendRecords(out, 1, records);
    } else if (scenario == "another-watch") {
        // Records for watch 2, which was never started.
        frames::appendRecords(out, 2, recordsNaming("other"));
    } else if (scenario == "notice-with-nul") {
        // The explicit length 3 keeps the NUL byte inside the notice text.
        frames::appendNotice(out, 1, ChangeNotice{kErrorAccessDenied, false, std::string("a\0b", 3), 0, false});
    } else if (scenario == "second-hello") {
        frames::appendHello(out, {frames::kProtocolVersion, frames::HelperState::Capable});
    } else if (scenario == "cut-short") {
        frames::appendRecords(out, 1, recordsNaming("never-whole"));
        // Drops the last three bytes of the frame holding "never-whole" and exits, so the stream
        // ends inside a frame.
        sendAll(out.substr(0, out.size() - 3));
        ::_exit(0);
    }
    // Any scenario not named above sends only hello, watch-started and "sound", then waits.
    sendAll(out);
    waitForTheEnd();
}
