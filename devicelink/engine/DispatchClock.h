#pragma once
// The clock a tick's time budget for dispatching received lines runs on
// (CMainAkku::DispatchRingLines). Tests replace it, so that how many lines a
// tick takes is decided by the clock they move, not by how fast the machine
// handles each line.
#include <chrono>
#include <functional>

namespace kv {

std::chrono::steady_clock::time_point DispatchNow();
// Null restores the monotonic clock.
void SetDispatchClockForTest(std::function<std::chrono::steady_clock::time_point()> clock);

} // namespace kv
