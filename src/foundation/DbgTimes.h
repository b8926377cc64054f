/*
 * Stores steady-clock microsecond timestamps in sixteen shared atomic slots chosen by index.
 */
#pragma once
#include <atomic>
#include <chrono>
inline std::atomic<long long> g_dbgT[16];
inline void dbgMark(int i){ g_dbgT[i] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
