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
    enum class Framing {
        Plain,
        // Each window is wrapped in a frame made at the screen's corner and left there until
        // placeFrames() moves the frames where their windows asked to be: silently, as a manager
        // may when the place is the one asked for.
        LatePlacement,
        // The same, and the window is moved inside its frame once (a real notification that
        // comes while the frame is at the corner).
        LatePlacementAfterAMoveInside,
    };

    explicit TestWindowManager(Framing framing = Framing::Plain);
    ~TestWindowManager() override;

    struct Activation {
        unsigned long window;
        long source;  // 1 an application, 2 a pager
        std::uint32_t time;
    };
    std::vector<Activation> activations() const;
    // Moves every frame to the place its window asked for; through a connection of its own, so
    // the manager carries it out as any other client's request.
    void placeFrames();

private:
    void handle(void* event) override;

    void wrap(unsigned long window);

    struct Frame {
        unsigned long frame;
        int x;
        int y;
    };
    Framing m_framing;
    std::vector<Frame> m_frames;
    unsigned long m_check = 0;
    unsigned long m_activeAtom = 0;
    mutable std::mutex m_mutex;
    std::vector<Activation> m_activations;
};

}  // namespace s::testing
