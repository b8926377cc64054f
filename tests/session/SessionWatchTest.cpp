#include "ChangeLogTestSupport.h"
#include "changelog/ChangeFilters.h"
#include "changelog/ChangeLog.h"
#include "changelog/IChangeSubscriber.h"
#include "changelog/RefreshSchedule.h"
#include "session/ChangeSession.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace changelog_test;
using namespace std::chrono_literals;
using K = fa::ChangeKind;
namespace session = s::file::session;

// Polls (1 ms steps) until the condition holds; false after the limit.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A subscriber of its own beside the logs: copies every record it is handed, keeps none.
class CopyingSubscriber final : public fa::IChangeSubscriber {
public:
    std::size_t recordsUsed() const override { return 0; }
    void takeChanges(std::span<fa::Change* const> records) override
    {
        std::lock_guard hold(m_lock);
        for (const fa::Change* change : records)
            m_seen.emplace_back(change->getKind(), std::string(change->getFullPath()));
    }
    void sessionEnded() override { ended = true; }

    std::vector<std::pair<K, std::string>> seen() const
    {
        std::lock_guard hold(m_lock);
        return m_seen;
    }
    bool ended = false;

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<K, std::string>> m_seen;
};

// A burst of real files under a watched folder at real time, with the window's kind of log (a
// limit of 100) and a third subscriber: the third sees every change, in the order it was made;
// the log keeps the newest it can, and the records nobody keeps go back to their pool.
TEST(SessionSubscribers, AThirdSubscriberReceivesEveryChangeOfABurstInOrder)
{
    s::testing::TempFolder folder;
    fa::ChangeFilters filters{{folder.string()}};
    FakeList list;
    fa::ChangeLog log{filters, list};
    log.setLimit(100);
    CopyingSubscriber third;
    session::ChangeSession changes{session::SessionSetup{{folder.string()}, {}, {}, nullptr, {}}};
    changes.subscribe(log);
    changes.subscribe(third);
    changes.setPeriod(fa::kRealTimePeriod);
    const std::vector<fa::WatchOutcome> outcomes = changes.start();
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_EQ(outcomes[0].error, 0);

    constexpr int kFiles = 5000;
    std::vector<std::string> made;
    for (int i = 0; i < kFiles; ++i) {
        made.push_back(folder.string() + "/burst-" + std::to_string(i));
        const int descriptor = ::open(made.back().c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
    }
    const auto createdSeen = [&] {
        std::vector<std::string> created;
        for (const auto& [kind, path] : third.seen()) {
            if (kind == K::Created)
                created.push_back(path);
        }
        return created;
    };
    ASSERT_TRUE(eventually([&] { return createdSeen().size() >= kFiles; }, 30s))
        << createdSeen().size() << " of " << kFiles;
    changes.stop();
    EXPECT_EQ(createdSeen(), made) << "every creation once, in the order they were made";
    EXPECT_TRUE(third.ended);
    EXPECT_LE(log.getCounts().inLog, 99u);
    EXPECT_EQ(log.getCounts().logged + log.getCounts().dropped, changes.getBatchCounts().taken)
        << "the log looked at the newest it could keep and counted the rest";
    EXPECT_EQ(list.rowsMade, list.rowsGivenBack) << "every row left with the session's end";
}

}  // namespace
