#pragma once

#include "TestXClient.h"

#include <mutex>
#include <vector>

namespace s::testing {

// A system tray of the test's own (the freedesktop system tray protocol): a panel window at the
// bottom of the screen that owns "_NET_SYSTEM_TRAY_S0", announces itself, and embeds every icon
// that asks to dock, 24 pixels square, side by side. Going away closes its connection, as a tray
// that ends does.
class TestTrayManager final : public TestXClient {
public:
    // visualId: the visual to offer the icons (_NET_SYSTEM_TRAY_VISUAL), 0 for none.
    explicit TestTrayManager(unsigned long visualId = 0);
    ~TestTrayManager() override { stop(); }

    unsigned long panel() const { return m_panel; }
    // The icon windows docked so far, in order.
    std::vector<unsigned long> docked() const;
    // Where an icon's middle is on the screen.
    static int iconCentreX(std::size_t index) { return static_cast<int>(index) * 24 + 12; }
    static int iconCentreY() { return 1024 - 30 + 12; }

private:
    void handle(void* event) override;

    unsigned long m_panel = 0;
    unsigned long m_opcode = 0;
    mutable std::mutex m_mutex;
    std::vector<unsigned long> m_docked;
};

}  // namespace s::testing
