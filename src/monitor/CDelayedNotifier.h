#pragma once

struct DelayedNotification;
struct PostedNotification;

// Carries notifications to the thread that delivers them.
class CDelayedNotifier {
public:
    // Runs on the delivering thread for each record carried. complete is false when the record's
    // texts could not be copied there: the notification is lost, and only a thread that waits for
    // it is to be let go.
    using Delivery = void (*)(DelayedNotification& record, bool complete);

    virtual ~CDelayedNotifier() = default;

    // Copies the notification for the carrier's thread, which hands it to the delivery as a
    // record. False when it cannot be carried.
    virtual bool post(const PostedNotification& notification) = 0;

    // While held, posts from the calling thread are gathered and go over, and wake the
    // delivering thread, once for all of them at the release. Holds nest.
    virtual void holdWakeUps() {}
    virtual void releaseWakeUps() {}
};
