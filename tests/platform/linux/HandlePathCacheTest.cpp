#include "platform/linux/HandlePathCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using s::platform::linux_impl::HandlePathCache;

// A key as the kernel's records give it: the handle type, then the handle bytes. The type is one
// no file system decodes, so that a key the cache has to ask the kernel about names nothing.
std::string keyOf(std::uint64_t inode, std::uint32_t generation, std::size_t extraBytes = 0)
{
    const int type = 0xff;
    std::string key(sizeof type + sizeof inode + sizeof generation + extraBytes, '\0');
    std::memcpy(key.data(), &type, sizeof type);
    std::memcpy(key.data() + sizeof type, &inode, sizeof inode);
    std::memcpy(key.data() + sizeof type + sizeof inode, &generation, sizeof generation);
    return key;
}

class HandlePathCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_mount = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(m_mount, 0);
    }
    void TearDown() override { ::close(m_mount); }

    int m_mount = -1;
};

TEST_F(HandlePathCacheTest, EachKeyKeepsItsOwnPathWhileManyTakeTurns)
{
    // More directories than are answered without the map, keys a single byte apart, and keys
    // whose bytes start alike but whose lengths differ.
    HandlePathCache cache(m_mount, "/w");
    std::vector<std::pair<std::string, std::string>> directories;
    for (std::uint64_t i = 0; i < 300; ++i)
        directories.emplace_back(keyOf(i, 7), "/w/d" + std::to_string(i));
    for (std::size_t extra = 1; extra <= 9; ++extra)
        directories.emplace_back(keyOf(5, 7, extra), "/w/longer" + std::to_string(extra));
    for (const auto& [key, path] : directories)
        cache.insert(key, path);
    for (std::size_t step : {1, 2, 7, 1}) {
        for (std::size_t i = 0; i < directories.size(); i += step) {
            const HandlePathCache::Place place = cache.resolve(directories[i].first);
            ASSERT_EQ(place.kind, HandlePathCache::Place::Known) << directories[i].second;
            EXPECT_EQ(place.entry->path, directories[i].second);
        }
    }
}

TEST_F(HandlePathCacheTest, RecentAnswersFollowRenamesAndForgetWhatWasErasedOrCleared)
{
    HandlePathCache cache(m_mount, "/w");
    const std::string parent = keyOf(1, 1);
    const std::string child = keyOf(2, 1);
    cache.insert(parent, "/w/a");
    cache.insert(child, "/w/a/b");
    EXPECT_EQ(cache.resolve(parent).entry->path, "/w/a");
    EXPECT_EQ(cache.resolve(child).entry->path, "/w/a/b");

    cache.rename("/w/a", "/w/c");
    EXPECT_EQ(cache.resolve(child).entry->path, "/w/c/b");
    EXPECT_EQ(cache.resolve(child).entry->relative(), "c/b");

    // Erased, the key is asked of the kernel again, which cannot name it.
    cache.erase(parent);
    EXPECT_FALSE(cache.resolve(parent).inside());
    cache.insert(parent, "/w/again");
    EXPECT_EQ(cache.resolve(parent).entry->path, "/w/again");
    EXPECT_TRUE(cache.resolve(parent).inside());

    cache.clear();
    EXPECT_FALSE(cache.resolve(child).inside());
    EXPECT_FALSE(cache.resolve(parent).inside());
}

}  // namespace
