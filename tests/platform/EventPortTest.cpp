/*
 * Tests EventPort, a queue of packets keyed by pointers. Packets come from post, from signal and
 * from descriptors registered with addDescriptor, and wait drains them. Each test builds its own
 * port through makePort. The tests check the order of packets, a wake-up from another thread,
 * one-shot descriptor readiness renewed by rearm, and the error from rearming a descriptor that
 * was closed behind the port's back.
 */
#include "platform/EventPort.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

using s::platform::EventPort;

// create reports through the out-parameter, which starts at -1 so that a create leaving it unset
// fails the expectation; the port is returned even then.
std::unique_ptr<EventPort> makePort()
{
    int error = -1;
    auto port = EventPort::create(error);
    EXPECT_EQ(error, 0);
    return port;
}

TEST(EventPortTest, PacketsArriveInTheOrderTheyWereQueued)
{
    auto port = makePort();
    int a = 0;
    int b = 0;
    port->post(&a);
    port->signal(&b);
    port->post(nullptr);
    port->signal(&a);
    // Only three packets are expected, so forgetting &a drops the Ready already queued by
    // signal(&a) but keeps the earlier Posted packet for the same key.
    port->forgetSignals(&a);
    std::vector<EventPort::Packet> packets;
    // One wait returns every queued packet at once, in queue order, including the Posted packet
    // with a null key.
    ASSERT_TRUE(port->wait(packets, 1000));
    ASSERT_EQ(packets.size(), 3U);
    EXPECT_EQ(packets[0].key, &a);
    EXPECT_EQ(packets[0].kind, EventPort::PacketKind::Posted);
    EXPECT_EQ(packets[1].key, &b);
    EXPECT_EQ(packets[1].kind, EventPort::PacketKind::Ready);
    EXPECT_EQ(packets[2].key, nullptr);
    packets.clear();
    // A zero timeout with nothing queued still reports success, with an empty vector rather than a
    // false return.
    EXPECT_TRUE(port->wait(packets, 0));
    EXPECT_TRUE(packets.empty());
}

TEST(EventPortTest, PostFromAnotherThreadWakesTheWait)
{
    auto port = makePort();
    int key = 0;
    std::thread poster([&] {
        // The delay makes it likely that the main thread is already blocked in wait, so the post
        // has to wake it; the 10-second timeout only bounds a failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        port->post(&key);
    });
    std::vector<EventPort::Packet> packets;
    ASSERT_TRUE(port->wait(packets, 10000));
    poster.join();
    ASSERT_EQ(packets.size(), 1U);
    EXPECT_EQ(packets[0].key, &key);
}

TEST(EventPortTest, ReadyDescriptorReportsOnceUntilRearmed)
{
    auto port = makePort();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int key = 0;
    ASSERT_EQ(port->addDescriptor(fds[0], &key), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    std::vector<EventPort::Packet> packets;
    ASSERT_TRUE(port->wait(packets, 1000));
    ASSERT_EQ(packets.size(), 1U);
    EXPECT_EQ(packets[0].key, &key);
    EXPECT_EQ(packets[0].kind, EventPort::PacketKind::Ready);
    // Still readable, but quiet until rearmed.
    packets.clear();
    ASSERT_TRUE(port->wait(packets, 50));
    EXPECT_TRUE(packets.empty());
    // Rearming lets the byte still sitting in the pipe report once more.
    port->rearm(&key);
    ASSERT_TRUE(port->wait(packets, 1000));
    EXPECT_EQ(packets.size(), 1U);
    port->removeDescriptor(fds[0]);
    // The rearm result is not checked; after removeDescriptor the key must produce nothing, as the
    // 50 ms wait below shows.
    port->rearm(&key);
    packets.clear();
    ASSERT_TRUE(port->wait(packets, 50));
    EXPECT_TRUE(packets.empty());
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(EventPortTest, DescriptorThatCannotBeRearmedIsAnError)
{
    auto port = makePort();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int key = 0;
    ASSERT_EQ(port->addDescriptor(fds[0], &key), 0);
    EXPECT_EQ(port->rearm(&key), 0);
    // Closing it took it out of the epoll set behind the port's back.
    ::close(fds[0]);
    ::close(fds[1]);
    // The closed descriptor is no longer in the epoll set, so rearming it reports a nonzero error
    // instead of succeeding silently.
    EXPECT_NE(port->rearm(&key), 0);
    port->removeDescriptor(fds[0]);
}

}  // namespace
