/*
 * Tests InotifyArrivals, which decides when a directory that arrived in a watched tree gets
 * watched and placed, and when it must wait for events still unread. FakeKernel keeps a byte
 * buffer of unread inotify records and a separate queue that the next queue read appends. Every
 * record that becomes unread is parsed and passed to noteRead with its stream position, and every
 * request the arrivals make is logged as text in `said`. run replays a Case's steps, clearing the
 * log before each step and comparing it with the step's expected list afterwards. The cases cover
 * deferral caused by events read ahead, events queued while a watch is made, and retries for
 * parents that cannot be reached.
 */
#include "platform/linux/InotifyArrivals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <vector>

namespace {

using s::platform::linux_impl::InotifyArrivals;
using s::platform::linux_impl::InotifyEvent;
using s::platform::linux_impl::InotifyWatches;
using s::platform::linux_impl::parseInotifyEvent;
using Mode = InotifyArrivals::Mode;
using Opened = InotifyArrivals::Opened;

// The masks the cases put into events. A directory removed or moved out under a name can defer an
// arrival of that name, while a plain file removal does not.
constexpr std::uint32_t kDirectoryRemoved = IN_DELETE | IN_ISDIR;
constexpr std::uint32_t kDirectoryMovedOut = IN_MOVED_FROM | IN_ISDIR;
constexpr std::uint32_t kFileRemoved = IN_DELETE;

void appendEvent(std::vector<std::byte>& bytes, int wd, std::uint32_t mask, std::string_view name)
{
    inotify_event header{};
    header.wd = wd;
    header.mask = mask;
    // The kernel pads names with NULs.
    header.len = name.empty() ? 0 : static_cast<std::uint32_t>((name.size() + 4) / 4 * 4);
    const auto* raw = reinterpret_cast<const std::byte*>(&header);
    bytes.insert(bytes.end(), raw, raw + sizeof header);
    const std::size_t at = bytes.size();
    // resize zero-fills, so the bytes after the copied name are NUL padding.
    bytes.resize(at + header.len);
    std::memcpy(bytes.data() + at, name.data(), name.size());
}

// The kernel and the tree: each watch attempt answers as scripted (a new watch when nothing is
// left), and what the arrivals ask of it is written down as "watch 1/a path", "unwatch 10",
// "place 1/a all new", "lost 1/a".
class FakeKernel final : public InotifyArrivals::Kernel {
public:
    // Each value scripts the outcome of one watchArrival call, taken in order.
    enum class Answer { New, Known, Gone, Unreachable, Refused };

    // The kernel queued an event, and it was read.
    void read(int wd, std::uint32_t mask, std::string_view name)
    {
        // Only the bytes appended by this call are handed to the arrivals, so records noted
        // earlier are not reported twice.
        const std::size_t at = m_unread.size();
        appendEvent(m_unread, wd, mask, name);
        note(at);
    }
    // The kernel queued an event that the next read of the queue brings.
    void queue(int wd, std::uint32_t mask, std::string_view name) { appendEvent(m_queued, wd, mask, name); }
    // The event in front is handled.
    void take()
    {
        InotifyEvent event;
        // The front record is parsed only to learn its size. Dropping it and advancing m_position
        // by that size keeps m_position + offset equal to each remaining record's place in the
        // stream.
        const std::size_t size = parseInotifyEvent(m_unread, event);
        ASSERT_GT(size, 0u);
        m_unread.erase(m_unread.begin(), m_unread.begin() + static_cast<std::ptrdiff_t>(size));
        m_position += size;
    }
    bool nothingUnread() const { return m_unread.empty(); }

    // This must be set before any read or queue, because note calls through it.
    InotifyArrivals* arrivals = nullptr;
    std::deque<Answer> answers;
    // Whether each read of the queue empties it (true when nothing is left).
    std::deque<bool> readsEmpty;
    // Parents put here make inTree answer false, which is how the LeftTree step takes effect.
    std::set<int> outOfTree;
    std::vector<std::string> said;

private:
    // The attempt is logged first, then one scripted answer is taken. With none left the answer is
    // New.
    InotifyArrivals::Attempt watchArrival(int parent, const std::string& name, bool byPath) override
    {
        said.push_back("watch " + std::to_string(parent) + "/" + name + (byPath ? " path" : " parent"));
        const Answer answer = answers.empty() ? Answer::New : answers.front();
        if (!answers.empty())
            answers.pop_front();
        switch (answer) {
        case Answer::New:
            // New watches get keys counting up from 10, so the first one is 10, the key the
            // "unwatch 10" expectations name.
            return {Opened::Watched, {InotifyWatches::Outcome::New, m_nextKey++, 0}, byPath};
        case Answer::Known:
            // A Known answer always gives key 5 and is never given back in the cases.
            return {Opened::Watched, {InotifyWatches::Outcome::Known, 5, 0}, byPath};
        case Answer::Gone:
            return {Opened::Gone, {}, false};
        case Answer::Unreachable:
            return {Opened::Unreachable, {}, false};
        case Answer::Refused:
            break;
        }
        return {Opened::Refused, {}, false};
    }
    void unwatchArrival(int key) override { said.push_back("unwatch " + std::to_string(key)); }
    // Queued bytes become unread and are handed to the arrivals before the scripted answer tells
    // whether the queue was left empty.
    bool readQueue() override
    {
        const std::size_t at = m_unread.size();
        m_unread.insert(m_unread.end(), m_queued.begin(), m_queued.end());
        m_queued.clear();
        note(at);
        // With no script left, every read empties the queue.
        const bool empty = readsEmpty.empty() || readsEmpty.front();
        if (!readsEmpty.empty())
            readsEmpty.pop_front();
        return empty;
    }
    std::span<const std::byte> unreadEvents() const override { return m_unread; }
    // The stream position of the first unread byte; take advances it.
    std::uint64_t streamPosition() const override { return m_position; }
    bool inTree(int parent) const override { return outOfTree.count(parent) == 0; }
    void placeArrival(int parent, std::string_view name, Mode mode, const InotifyWatches::Watch& watch) override
    {
        said.push_back("place " + std::to_string(parent) + "/" + std::string(name) +
                       (mode == Mode::ReportAll ? " all" : mode == Mode::Silent ? " silent" : " recover") +
                       (watch.outcome == InotifyWatches::Outcome::Known ? " known" : " new"));
    }
    void lostUnread(int parent, std::string_view name) override
    {
        said.push_back("lost " + std::to_string(parent) + "/" + std::string(name));
    }

    // Hands the events from the at'th unread byte on to the arrivals, as the source does.
    void note(std::size_t at)
    {
        InotifyEvent event;
        // The loop walks record by record from at; each record's stream position is m_position
        // plus its offset in the unread buffer.
        for (std::size_t size = 0; at < m_unread.size(); at += size) {
            size = parseInotifyEvent(std::span<const std::byte>(m_unread).subspan(at), event);
            ASSERT_GT(size, 0u);
            arrivals->noteRead(event, m_position + at);
        }
    }

    std::vector<std::byte> m_unread;
    std::vector<std::byte> m_queued;
    std::uint64_t m_position = 0;
    int m_nextKey = 10;
};

// One step of a case, and what the arrivals asked of the kernel during it.
struct Step {
    // The kinds come in three groups: changes to the fake kernel (Read, Queue, Take, LeftTree),
    // calls into the arrivals (Arrive, Replaced, Gone, Renamed, Handled, Forget, Clear), and the
    // expected log in said.
    enum Kind {
        Read,      // an event read: directory, name, mask
        Queue,     // an event the next read of the queue brings
        Take,      // the event in front handled
        Arrive,    // a directory arrived: directory, name, mode
        Replaced,  // the name holds something new
        Gone,      // the name went
        Renamed,   // directory/name renamed to toDirectory/newName
        Handled,   // every event read is handled
        LeftTree,  // the directory is no longer in the tree
        Forget,    // the directory is forgotten
        Clear,     // the whole tree went
    } kind;
    // By default a step concerns the name "a" in directory 1, which every case uses for the
    // arriving directory.
    int directory = 1;
    const char* name = "a";
    std::uint32_t mask = 0;
    Mode mode = Mode::ReportAll;
    int toDirectory = 0;
    const char* newName = "";
    // The requests the arrivals must make during this step, in order; an empty list means none.
    std::vector<std::string> said{};
};

Step read(int directory, const char* name, std::uint32_t mask)
{
    return {Step::Read, directory, name, mask};
}
Step queued(int directory, const char* name, std::uint32_t mask)
{
    return {Step::Queue, directory, name, mask};
}
Step take()
{
    return {Step::Take};
}
// Arrivals always come in directory 1.
Step arrive(const char* name, Mode mode, std::vector<std::string> said)
{
    return {Step::Arrive, 1, name, 0, mode, 0, "", std::move(said)};
}
Step replaced(const char* name)
{
    return {Step::Replaced, 1, name};
}
Step gone(const char* name, std::vector<std::string> said)
{
    return {Step::Gone, 1, name, 0, Mode::ReportAll, 0, "", std::move(said)};
}
// run expects followRename to return true exactly when a non-empty log is expected.
Step renamed(const char* name, int toDirectory, const char* newName, std::vector<std::string> said)
{
    return {Step::Renamed, 1, name, 0, Mode::ReportAll, toDirectory, newName, std::move(said)};
}
Step handled(std::vector<std::string> said = {})
{
    return {Step::Handled, 1, "", 0, Mode::ReportAll, 0, "", std::move(said)};
}

// The scripted watch answers and queue-read results are loaded into the kernel before the steps
// run.
struct Case {
    const char* what;
    std::vector<FakeKernel::Answer> answers;
    std::vector<bool> readsEmpty;
    std::vector<Step> steps;
};

void run(const Case& c)
{
    FakeKernel kernel;
    // The arrivals call the kernel, and the kernel hands read events back through kernel.arrivals,
    // so both links are set before any step.
    InotifyArrivals arrivals(kernel);
    kernel.arrivals = &arrivals;
    kernel.answers.assign(c.answers.begin(), c.answers.end());
    kernel.readsEmpty.assign(c.readsEmpty.begin(), c.readsEmpty.end());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // Clearing the log before each step limits the comparison below to what this step caused.
        kernel.said.clear();
        switch (step.kind) {
        case Step::Read:
            kernel.read(step.directory, step.mask, step.name);
            break;
        case Step::Queue:
            kernel.queue(step.directory, step.mask, step.name);
            break;
        case Step::Take:
            kernel.take();
            break;
        case Step::Arrive:
            arrivals.arrive(step.directory, step.name, step.mode);
            break;
        case Step::Replaced:
            arrivals.nameReplaced(step.directory, step.name);
            break;
        case Step::Gone:
            arrivals.nameGone(step.directory, step.name);
            break;
        case Step::Renamed:
            // A rename that the arrivals act on returns true; one with nothing deferred under the
            // old name returns false.
            EXPECT_EQ(arrivals.followRename(step.directory, step.name, step.toDirectory, step.newName),
                      !step.said.empty())
                << c.what << ", step " << i;
            break;
        case Step::Handled:
            // Only ever said once the events read are all handled.
            ASSERT_TRUE(kernel.nothingUnread()) << c.what << ", step " << i;
            arrivals.eventsHandled();
            break;
        // The directory is only marked; the arrivals learn of it through inTree at their next
        // retry.
        case Step::LeftTree:
            kernel.outOfTree.insert(step.directory);
            break;
        case Step::Forget:
            arrivals.forgetParent(step.directory);
            break;
        case Step::Clear:
            arrivals.clear();
            break;
        }
        EXPECT_EQ(kernel.said, step.said) << c.what << ", step " << i;
    }
}

using Answer = FakeKernel::Answer;
// Names for the modes the cases use: a directory made in the tree is reported in full, one moved
// in is read silently.
constexpr Mode kMade = Mode::ReportAll;
constexpr Mode kMovedIn = Mode::Silent;

// In the deferral cases a removal or move-out of 1/a that is read but not yet handled makes arrive
// log nothing. The later gone or renamed step then settles it once, and the repeated call logs
// nothing.
TEST(InotifyArrivals, ADirectoryIsWatchedOnlyWhereTheEventsAheadLeaveItsName)
{
    const Case cases[] = {
        {"made, nothing ahead: watched by its path and read in full, once",
         {},
         {},
         {arrive("a", kMade, {"watch 1/a path", "place 1/a all new"}), handled()}},
        {"moved in: read silently", {}, {}, {arrive("a", kMovedIn, {"watch 1/a path", "place 1/a silent new"})}},
        {"made and renamed before it was watched: taken along, read in full under its new name, once",
         {},
         {},
         {read(1, "a", kDirectoryMovedOut),
          arrive("a", kMade, {}),
          take(),
          renamed("a", 2, "b", {"watch 2/b path", "place 2/b all new"}),
          renamed("a", 2, "b", {}),
          handled()}},
        {"made and removed before it was watched: what was in it is lost, counted once",
         {},
         {},
         {read(1, "a", kDirectoryRemoved), arrive("a", kMade, {}), take(), gone("a", {"lost 1/a"}), gone("a", {}),
          handled()}},
        {"moved in and out again before it was watched: it brought nothing new to lose",
         {},
         {},
         {read(1, "a", kDirectoryMovedOut), arrive("a", kMovedIn, {}), take(), gone("a", {})}},
        {"the name made again ends the deferral without a loss",
         {},
         {},
         {read(1, "a", kDirectoryRemoved), arrive("a", kMade, {}), take(), replaced("a"), gone("a", {})}},
        {"the same name removed elsewhere, or a file of that name: not deferred, but opened through its "
         "parent while a directory change waits",
         {},
         {},
         {read(2, "a", kDirectoryRemoved), read(1, "a", kFileRemoved),
          arrive("a", kMade, {"watch 1/a parent", "place 1/a all new"})}},
        {"a removal already handled is not ahead",
         {},
         {},
         {read(1, "a", kDirectoryRemoved), take(), arrive("a", kMade, {"watch 1/a path", "place 1/a all new"})}},
        {"gone from its parent when opened: deferred until the events that tell where it went",
         {Answer::Gone},
         {},
         {arrive("a", kMade, {"watch 1/a path"}), handled(), gone("a", {"lost 1/a"})}},
        {"it cannot be watched: nothing more is tried",
         {Answer::Refused},
         {},
         {arrive("a", kMade, {"watch 1/a path"}), handled(), gone("a", {})}},
        {"a directory watched before is placed as such",
         {Answer::Known},
         {},
         {arrive("a", kMade, {"watch 1/a path", "place 1/a all known"})}},
        {"a forgotten directory takes its deferrals along",
         {},
         {},
         {read(1, "a", kDirectoryRemoved), arrive("a", kMade, {}), {Step::Forget, 1}, take(), gone("a", {})}},
    };
    // Each case runs with a fresh kernel and a fresh arrivals object.
    for (const Case& c : cases)
        run(c);
}

// Here the events arrive only through the queue read made after the watch is placed, so the watch
// can be undone. Key 10 is the new watch given back.
TEST(InotifyArrivals, TheEventsQueuedByTheTimeTheWatchIsInPlaceCanUndoIt)
{
    const Case cases[] = {
        {"the queue read after the watch removes its name: the new watch is given back, the directory deferred",
         {},
         {},
         {queued(1, "a", kDirectoryRemoved), arrive("a", kMade, {"watch 1/a path", "unwatch 10"}), take(),
          gone("a", {"lost 1/a"})}},
        {"the same for a directory watched before: its watch stays, and the rename takes it along",
         {Answer::Known},
         {},
         {queued(1, "a", kDirectoryMovedOut), arrive("a", kMade, {"watch 1/a path"}), take(),
          renamed("a", 1, "b", {"watch 1/b path", "place 1/b all new"})}},
        {"another directory moved while it was opened by its path: opened again through its parent",
         {},
         {},
         {queued(1, "x", kDirectoryMovedOut),
          arrive("a", kMade, {"watch 1/a path", "unwatch 10", "watch 1/a parent", "place 1/a all new"})}},
        {"a queue that cannot be read empty: the watch is given back and tried again after the events",
         {},
         {false},
         {arrive("a", kMade, {"watch 1/a path", "unwatch 10"}), handled({"watch 1/a path", "place 1/a all new"}),
          handled()}},
    };
    for (const Case& c : cases)
        run(c);
}

// A parent that answers Unreachable is retried at each eventsHandled call, up to kRetries times.
TEST(InotifyArrivals, AParentOutOfReachIsTriedAgainAFewTimesThenGivenUp)
{
    // The case lists below spell out three retries, so a change to kRetries must change them too.
    static_assert(InotifyArrivals::kRetries == 3, "the cases below try three times");
    // One answer for the first attempt plus one for each of the three retries.
    const std::vector<Answer> never(1 + InotifyArrivals::kRetries, Answer::Unreachable);
    // Each retry happens at eventsHandled and logs one more watch attempt.
    const Step retried = handled({"watch 1/a path"});
    const Case cases[] = {
        {"reached on the first retry: placed then",
         {Answer::Unreachable},
         {},
         {arrive("a", kMade, {"watch 1/a path"}), handled({"watch 1/a path", "place 1/a all new"}), handled()}},
        {"never reached: given up after the last retry, what was in it counted lost once",
         never,
         {},
         {arrive("a", kMade, {"watch 1/a path"}), retried, retried, retried, handled({"lost 1/a"}), handled()}},
        {"a directory moved in and never reached: nothing new is lost",
         never,
         {},
         {arrive("a", kMovedIn, {"watch 1/a path"}), retried, retried, retried, handled(), handled()}},
        {"its parent left the tree meanwhile: dropped without a word",
         {Answer::Unreachable},
         {},
         {arrive("a", kMade, {"watch 1/a path"}), {Step::LeftTree, 1}, handled()}},
        {"the whole tree went: nothing waits or is deferred any more",
         {Answer::Unreachable},
         {},
         {arrive("a", kMade, {"watch 1/a path"}), read(1, "b", kDirectoryRemoved), arrive("b", kMade, {}),
          {Step::Clear}, take(), handled(), gone("b", {})}},
    };
    for (const Case& c : cases)
        run(c);
}

}  // namespace
