/*
 * Checks when an old name read from inotify is paired with its new name, keeps waiting, must have
 * the queue read again, or is settled as left. Each case feeds a fresh MovePartners a scripted run
 * of reads, hand-outs and questions, all at millisecond offsets from one start time. Reads go
 * through noteRead for each event and then noteReadEnd. Hand-outs go through noteTaken and
 * questions through fate. Positions count events across all reads of a case, so the first event
 * read is position 0.
 */
#include "platform/linux/MovePartners.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <vector>

namespace {

using s::platform::linux_impl::InotifyEvent;
using s::platform::linux_impl::MovePartners;
using Clock = MovePartners::Clock;
using Fate = MovePartners::Fate;
using std::chrono::milliseconds;

// One step of a case, at atMs: a read of events (stream positions counted in events), events
// taken, or the question about the old name at a position.
struct Step {
    // Read, Take and Ask steps each use their own fields below; the other fields keep their
    // defaults.
    enum Kind { Read, Take, Ask } kind;
    int atMs = 0;
    // Read: the events it brought, and whether it emptied the queue. Take: how many.
    std::vector<InotifyEvent> events{};
    // Defaults to true, so a read step empties the queue unless a case says otherwise.
    bool drained = true;
    int count = 0;
    // Ask: the old name's position, cookie and own watch; what it is told.
    int position = 0;
    std::uint32_t cookie = 0;
    // The watch compared with IN_MOVE_SELF events; the cases leave -1 where no such event is meant
    // to match.
    int self = -1;
    bool finishing = false;
    Fate fate = Fate::Pairs;
    // Checked only when the expected fate is Waits: the deadline, as an offset from the case's
    // start.
    int untilMs = 0;
};

// The helpers other than moveSelf build events on watch 1; only the two moved halves carry a
// nonzero cookie, while created() and moveSelf() carry cookie 0.
InotifyEvent from(std::uint32_t cookie)
{
    return {1, IN_MOVED_FROM, cookie, "a"};
}
InotifyEvent to(std::uint32_t cookie)
{
    return {1, IN_MOVED_TO, cookie, "b"};
}
InotifyEvent moveSelf(int watch)
{
    return {watch, IN_MOVE_SELF, 0, ""};
}
InotifyEvent created()
{
    return {1, IN_CREATE, 0, "c"};
}

Step read(int atMs, std::vector<InotifyEvent> events, bool drained = true)
{
    return {Step::Read, atMs, std::move(events), drained};
}
Step take(int atMs, int count)
{
    Step step{Step::Take, atMs};
    step.count = count;
    return step;
}
Step ask(int atMs, int position, std::uint32_t cookie, Fate fate, int untilMs = 0, int self = -1, bool finishing = false)
{
    Step step{Step::Ask, atMs};
    step.position = position;
    step.cookie = cookie;
    step.fate = fate;
    step.untilMs = untilMs;
    step.self = self;
    step.finishing = finishing;
    return step;
}

TEST(MovePartners, AnOldNameIsPairedWhenItsNewNameIsReadAndLeftOnceAReadAfterTheGraceFoundNone)
{
    // The grace in whole milliseconds, so cases can place reads at exactly grace and at grace - 1
    // after a read at 0.
    const int grace = static_cast<int>(MovePartners::kGrace.count());
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"both halves in one read", {read(0, {from(7), to(7)}), ask(0, 0, 7, Fate::Pairs)}},
        {"the new name in a later read", {read(0, {from(7)}), read(1, {to(7)}), ask(1, 0, 7, Fate::Pairs)}},
        {"no new name yet: asked again at the end of the grace",
         {read(0, {from(7), created()}), ask(2, 0, 7, Fate::Waits, grace)}},
        {"the grace over: the queue is to be read empty first",
         {read(0, {from(7)}), ask(grace, 0, 7, Fate::ReadAgain)}},
        {"a read after the grace emptied the queue without it: left",
         {read(0, {from(7)}), read(grace, {created()}), ask(grace, 0, 7, Fate::Left)}},
        {"a read after the grace that did not empty the queue settles nothing",
         {read(0, {from(7)}), read(grace, {created()}, false), ask(grace, 0, 7, Fate::ReadAgain)}},
        {"a read within the grace settles nothing", {read(0, {from(7)}), read(grace - 1, {}), ask(grace - 1, 0, 7, Fate::Waits, grace)}},
        {"another rename's new name is no partner",
         {read(0, {from(7), to(8)}), read(grace, {}), ask(grace, 0, 7, Fate::Left)}},
        {"a new name already handled is no partner any more",
         {read(0, {from(8), to(8), from(7)}), take(0, 2), read(grace, {}), ask(grace, 2, 7, Fate::Left)}},
        {"old names of one read are settled by one read after the grace",
         {read(0, {from(1), from(2), from(3)}), read(grace, {}), ask(grace, 0, 1, Fate::Left), take(grace, 1),
          ask(grace, 1, 2, Fate::Left), take(grace, 1), ask(grace, 2, 3, Fate::Left)}},
        {"an old name of a later read has a grace of its own",
         {read(0, {from(1)}), read(5, {from(2)}), read(grace, {}), ask(grace, 0, 1, Fate::Left), take(grace, 1),
          ask(grace, 1, 2, Fate::Waits, 5 + grace)}},
        {"a directory whose own watch reported its move: paired (its move tells the rest)",
         {read(0, {from(7), moveSelf(42)}), ask(0, 0, 7, Fate::Pairs, 0, 42)}},
        {"another directory's move is not its own",
         {read(0, {from(7), moveSelf(43)}), ask(0, 0, 7, Fate::Waits, grace, 42)}},
        {"at the watch's end the queue read empty settles it at once",
         {read(0, {from(7)}), ask(0, 0, 7, Fate::Left, 0, -1, true)}},
        {"at the watch's end a queue not read empty is read again",
         {read(0, {from(7)}, false), ask(0, 0, 7, Fate::ReadAgain, 0, -1, true)}},
    };
    // A fresh MovePartners and start time for each case keep the cases independent of one another.
    for (const Case& c : cases) {
        MovePartners partners;
        const Clock::time_point start = Clock::now();
        // Every event read in the case, in order, so an index here is that event's stream
        // position.
        std::vector<InotifyEvent> read;
        std::size_t taken = 0;
        for (const Step& step : c.steps) {
            const Clock::time_point at = start + milliseconds(step.atMs);
            switch (step.kind) {
            case Step::Read:
                for (const InotifyEvent& event : step.events) {
                    partners.noteRead(event);
                    read.push_back(event);
                }
                // Passes the count read so far, which is the stream position just past this read's
                // last event.
                partners.noteReadEnd(read.size(), at, step.drained);
                break;
            case Step::Take:
                for (int i = 0; i < step.count; ++i, ++taken)
                    partners.noteTaken(read.at(taken), taken + 1);
                break;
            case Step::Ask: {
                const MovePartners::Answer answer =
                    partners.fate(static_cast<std::uint64_t>(step.position), step.cookie, step.self, at, step.finishing);
                EXPECT_EQ(answer.fate, step.fate) << c.what;
                if (step.fate == Fate::Waits) {
                    EXPECT_EQ(answer.until, start + milliseconds(step.untilMs)) << c.what;
                }
                break;
            }
            }
        }
    }
}

// Because of the clear() in between, the new name with cookie 7 read before it does not pair with
// the old name read after it, so the answer is Waits rather than Pairs. Positions keep counting
// past the cleared event.
TEST(MovePartners, DroppedEventsAreForgotten)
{
    MovePartners partners;
    const Clock::time_point now = Clock::now();
    partners.noteRead(to(7));
    partners.noteReadEnd(1, now, true);
    partners.clear();
    partners.noteRead(from(7));
    partners.noteReadEnd(2, now, true);
    EXPECT_EQ(partners.fate(1, 7, -1, now, false).fate, Fate::Waits);
}

}  // namespace
