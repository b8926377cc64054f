#pragma once

#include "TestXClient.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace s::testing {

// A window manager of the test's own that does nothing but map what asks to be mapped, carry out
// configure requests and record the activation requests (_NET_ACTIVE_WINDOW) it is sent.
class TestWindowManager final : public TestXClient {
public:
    TestWindowManager();
    ~TestWindowManager() override;

    struct Activation {
        unsigned long window;
        long source;  // 1 an application, 2 a pager
        std::uint32_t time;
    };
    std::vector<Activation> activations() const;

private:
    void handle(void* event) override;

    unsigned long m_check = 0;
    unsigned long m_activeAtom = 0;
    mutable std::mutex m_mutex;
    std::vector<Activation> m_activations;
};

}  // namespace s::testing
