#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace s::testing {

// A window manager of the test's own that does nothing but map what asks to be mapped and
// record the activation requests (_NET_ACTIVE_WINDOW) it is sent. Its own connection and thread.
class TestWindowManager {
public:
    TestWindowManager();
    ~TestWindowManager();
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    bool running() const { return m_display != nullptr; }
    struct Activation {
        unsigned long window;
        long source;  // 1 an application, 2 a pager
        std::uint32_t time;
    };
    std::vector<Activation> activations() const;

private:
    void serve();

    void* m_display = nullptr;  // ::Display*
    unsigned long m_check = 0;
    unsigned long m_activeAtom = 0;
    int m_stop[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::vector<Activation> m_activations;
    std::thread m_thread;
};

}  // namespace s::testing
