#pragma once

class CDirectoryChangeHandler;

// What a change handler asks of the watcher it is registered with.
class IHandlerWatcher {
public:
    // Stops every watch that delivers to handler; true when at least one was stopped.
    virtual bool removeWatchesOf(CDirectoryChangeHandler* handler) = 0;

protected:
    ~IHandlerWatcher() = default;
};
