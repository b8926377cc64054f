/*
 * Checks IconCache, which resolves a list cell's icon reference to an image through an IIconSource
 * in the background and calls back each time something arrives. FakeSource answers from fixed
 * tables, counts every type query and icon load in a Shared block owned by the fixture, and can
 * hold its calls at a gate, so a test can show that find answers at once while the source is
 * blocked. The fixture counts arrivals under its own lock, and settle repeats find until the
 * answer is no longer Loading. Counts read after settling show how often the cache asked the
 * source.
 */
#include "gui/list/IconCache.h"
#include "gui/list/SubRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace {

namespace lb = s::gui::listbox2;
using namespace std::chrono_literals;

// A theme in memory: types by extension, icons by name. It can hold its worker at a gate.
class FakeSource final : public s::platform::IIconSource {
public:
    // Shared lives in the fixture and outlives the source; lock guards every field, and changed
    // wakes calls waiting at the gate.
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        bool gateOpen = true;
        std::map<std::string, int> typeQueries;
        std::map<std::string, int> iconLoads;
        std::string theme;
    };

    explicit FakeSource(Shared& shared) : m_shared(shared) {}

    // Waits at the gate, counts the query under the full file name, then picks the type by the
    // text after the last dot: "notes.txt" gives "txt" and text/plain with two icon names, while
    // "README" has no dot and gets an empty type.
    s::platform::FileType fileTypeOf(std::string_view fileName) override
    {
        waitAtGate();
        std::lock_guard lock(m_shared.lock);
        ++m_shared.typeQueries[std::string(fileName)];
        const auto dot = fileName.rfind('.');
        const std::string extension(dot == std::string_view::npos ? "" : fileName.substr(dot + 1));
        if (extension == "txt")
            return {"text/plain", {"text-plain", "text-x-generic"}};
        if (extension == "bad")
            return {"application/x-bad", {"broken-icon"}};
        if (extension == "odd")
            return {"application/x-odd", {"no-such-icon"}};
        return {};
    }

    // Counted by the first name asked for; "no-such-icon" or no names returns a default result,
    // "broken-icon" returns Unreadable, and any other name loads a square of the requested size in
    // one colour.
    s::platform::IconResult loadIcon(std::span<const std::string> names, int size) override
    {
        waitAtGate();
        std::lock_guard lock(m_shared.lock);
        ++m_shared.iconLoads[names.empty() ? "" : names.front()];
        s::platform::IconResult result;
        if (names.empty() || names.front() == "no-such-icon")
            return result;
        if (names.front() == "broken-icon") {
            result.status = s::platform::IconStatus::Unreadable;
            return result;
        }
        result.status = s::platform::IconStatus::Loaded;
        result.icon.width = result.icon.height = size;
        // The theme's name in the colour, so a reload shows.
        const std::uint32_t colour = m_shared.theme == "dark" ? 0xFF000000 : 0xFFFFFFFF;
        result.icon.pixels.assign(static_cast<std::size_t>(size * size), colour);
        return result;
    }

    // Never waits at the gate and always returns a default result, counted under the path.
    s::platform::IconResult loadIconFile(const std::string& path, int) override
    {
        std::lock_guard lock(m_shared.lock);
        ++m_shared.iconLoads[path];
        return {};
    }

    void setThemeName(std::string themeName) override
    {
        std::lock_guard lock(m_shared.lock);
        m_shared.theme = std::move(themeName);
    }

private:
    // The predicate form rechecks gateOpen after every wake, so a spurious wake cannot let a call
    // through a closed gate.
    void waitAtGate()
    {
        std::unique_lock lock(m_shared.lock);
        m_shared.changed.wait(lock, [this] { return m_shared.gateOpen; });
    }

    Shared& m_shared;
};

// The cache owns the source, and both the source and the arrival callback refer to members of the
// fixture.
struct IconCacheFixture : ::testing::Test {
    FakeSource::Shared shared;
    std::mutex arrivedLock;
    std::condition_variable arrivedChanged;
    int arrivals = 0;
    std::unique_ptr<lb::IconCache> cache;
    // A deque keeps the references cell() hands out valid as more cells are added.
    std::deque<lb::SubRecord> cells;

    void SetUp() override
    {
        // Each arrival bumps the count under arrivedLock and wakes settle or any test waiting on
        // arrivedChanged.
        cache = std::make_unique<lb::IconCache>(std::make_unique<FakeSource>(shared), [this] {
            std::lock_guard lock(arrivedLock);
            ++arrivals;
            arrivedChanged.notify_all();
        });
    }
    void TearDown() override
    {
        // Ending the cache here, first, means it is gone while shared and the arrival counter it
        // refers to still exist.
        cache.reset();
    }
    lb::SubRecord& cell(std::string_view reference, bool byType)
    {
        // A cell with an empty value, no cleaner and no text function; with byType true the
        // reference is a file name whose type picks the icon, and with false the reference itself
        // is looked up, as "folder" and the picture path below are.
        lb::SubRecord& made = cells.emplace_back(lb::makeCell({}, nullptr, nullptr));
        lb::setIconRef(made, reference);
        made.setIconByType(byType);
        return made;
    }
    // Notifying under the lock wakes a worker blocked in waitAtGate so it sees the new value.
    void setGate(bool open)
    {
        std::lock_guard lock(shared.lock);
        shared.gateOpen = open;
        shared.changed.notify_all();
    }
    // Asks until the icon is no longer loading (each arrival is a chance to paint again).
    lb::IconLookup settle(lb::SubRecord& c)
    {
        for (;;) {
            // The count is read before find, so an arrival between find and the wait still counts
            // as a change and cannot be missed; after 5 s without one, the Loading answer is
            // returned and the test's check fails rather than hangs.
            int seen;
            {
                std::lock_guard lock(arrivedLock);
                seen = arrivals;
            }
            lb::IconLookup lookup = cache->find(c);
            if (lookup.state != lb::IconState::Loading)
                return lookup;
            std::unique_lock lock(arrivedLock);
            if (!arrivedChanged.wait_for(lock, 5s, [&] { return arrivals != seen; }))
                return lookup;
        }
    }
};

// With the gate closed the source cannot answer, yet both finds return Loading at once; opening
// the gate lets the load finish at full icon size.
TEST_F(IconCacheFixture, FindNeverWaitsForTheWorker)
{
    setGate(false);
    lb::SubRecord& a = cell("notes.txt", true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cache->find(a).state, lb::IconState::Loading);
    EXPECT_EQ(cache->find(a).state, lb::IconState::Loading);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    setGate(true);
    const lb::IconLookup lookup = settle(a);
    ASSERT_EQ(lookup.state, lb::IconState::Ready);
    EXPECT_EQ(lookup.image->getWidth(), lb::IconCache::kIconSize);
    EXPECT_GE(arrivals, 1);
}

// Fifty names of one type load the text-plain icon once; a second cell for "file7.txt" asks no new
// type query and leaves a resolved icon slot in the cell.
TEST_F(IconCacheFixture, IconsAreLoadedOncePerType)
{
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(settle(cell("file" + std::to_string(i) + ".txt", true)).state, lb::IconState::Ready);
    // The same name twice asks for its type once; the cell then remembers its slot.
    lb::SubRecord& again = cell("file7.txt", true);
    EXPECT_EQ(settle(again).state, lb::IconState::Ready);
    EXPECT_NE(again.getIconSlot(), lb::SubRecord::kIconUnresolved);
    std::lock_guard lock(shared.lock);
    EXPECT_EQ(shared.iconLoads["text-plain"], 1);
    EXPECT_EQ(shared.typeQueries["file7.txt"], 1);
}

TEST_F(IconCacheFixture, WhatIsShownWhenThereIsNoIcon)
{
    // No type known, or a type the theme has no icon for: the fallback.
    EXPECT_EQ(settle(cell("README", true)).state, lb::IconState::Fallback);
    EXPECT_EQ(settle(cell("data.odd", true)).state, lb::IconState::Fallback);
    // An icon file that cannot be read, or a picture file that is not there: nothing.
    EXPECT_EQ(settle(cell("x.bad", true)).state, lb::IconState::Empty);
    EXPECT_EQ(settle(cell("/no/such/picture.png", false)).state, lb::IconState::Empty);
    // No reference at all: nothing, and nothing is asked.
    EXPECT_EQ(cache->find(cell("", true)).state, lb::IconState::Empty);
    // A theme icon by name.
    EXPECT_EQ(settle(cell("folder", false)).state, lb::IconState::Ready);

    const auto fallback = lb::IconCache::fallbackIcon();
    ASSERT_EQ(fallback->getWidth(), lb::IconCache::kIconSize);
    EXPECT_EQ(fallback->getPixel(0, 0), 0u);             // transparent around the sheet
    EXPECT_EQ(fallback->getPixel(7, 8), 0xFFFFFFFFu);    // paper
    EXPECT_EQ(fallback->getPixel(3, 8), 0xFF7A7A7Au);    // its edge
}

// The count is taken before the theme changes, so the reload's arrival cannot slip by; the
// reloaded icon turns from 0xFFFFFFFF to 0xFF000000 and text-plain is loaded a second time.
TEST_F(IconCacheFixture, ANewThemeReloadsEveryIcon)
{
    lb::SubRecord& c = cell("a.txt", true);
    ASSERT_EQ(settle(c).state, lb::IconState::Ready);
    EXPECT_EQ(cache->find(c).image->getPixel(0, 0), 0xFFFFFFFFu);
    int seen;
    {
        std::lock_guard lock(arrivedLock);
        seen = arrivals;
    }
    cache->setThemeName("dark");
    {
        std::unique_lock lock(arrivedLock);
        ASSERT_TRUE(arrivedChanged.wait_for(lock, 5s, [&] { return arrivals != seen; }));
    }
    EXPECT_EQ(cache->find(c).image->getPixel(0, 0), 0xFF000000u);
    std::lock_guard lock(shared.lock);
    EXPECT_EQ(shared.iconLoads["text-plain"], 2);
}

}  // namespace
