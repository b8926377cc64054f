#pragma once

#include "foundation/Event.h"
#include "monitor/CDelayedNotifier.h"

#include <memory>

// Carries notifications to the one notification thread of the process, which every thread
// carrier shares: the first carrier starts it, the last one ends it. There each record is handed
// to the delivery of the carrier that posted it.
class CDelayedNotificationThread final : public CDelayedNotifier {
public:
    explicit CDelayedNotificationThread(Delivery delivery);
    ~CDelayedNotificationThread() override;
    CDelayedNotificationThread(const CDelayedNotificationThread&) = delete;
    CDelayedNotificationThread& operator=(const CDelayedNotificationThread&) = delete;

    // 0 when the notification thread runs; else why it could not be started (164, or 14 when
    // memory ran out). Such a carrier carries nothing.
    int getStartError() const { return m_startError; }

    bool post(const PostedNotification& notification) override;
    void holdWakeUps() override;
    void releaseWakeUps() override;

    // The kernel id of the notification thread while one runs, else 0.
    static unsigned getThreadId();
    // Live thread carriers.
    static int getCarrierCount();

    struct Queue;

private:
    Delivery m_delivery;
    std::shared_ptr<Queue> m_queue;
    s::thread::Event m_started;
    int m_startError = 0;
};
