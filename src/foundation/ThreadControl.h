#pragma once

// The thread control the thread classes need: the calling thread's kernel id and the scheduling
// niceness. Declared with the thread classes so that they lean on nothing above them; defined by
// the platform layer (platform/linux/ThreadControl.cpp), the one place that makes these calls.
namespace s::platform {

// The kernel's identifier of the calling thread.
unsigned currentThreadId();

// The scheduling niceness of the process (its main thread), -20 .. 19.
int processNiceness();

// One thread's niceness, -20 .. 19; 0 when the thread cannot be asked.
int threadNiceness(unsigned threadId);

// Sets one thread's niceness. False when the system refuses (raising priority needs privilege).
bool setThreadNiceness(unsigned threadId, int niceness);

}  // namespace s::platform
