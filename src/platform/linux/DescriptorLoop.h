#pragma once

#include <functional>

namespace s::platform {

// A display whose loop waits on further descriptors beside its own, for the platform code that
// has one to be served on a user-interface thread (the stop signals): the handler runs on the
// loop's thread, as input, when the descriptor is ready for events (poll bits); watching a
// descriptor again replaces its handler. Displays that wait on no descriptors do not offer it.
class DescriptorLoop {
public:
    using DescriptorHandler = std::function<void(short revents)>;
    virtual bool watchDescriptor(int fd, short events, DescriptorHandler handler) = 0;
    virtual void unwatchDescriptor(int fd) = 0;

protected:
    ~DescriptorLoop() = default;
};

}  // namespace s::platform
