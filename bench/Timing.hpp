/*
 * Turns two steady-clock readings into fractional milliseconds or microseconds; setting the
 * system's date does not disturb them, and a reversed pair gives a negative value.
 */
#pragma once
#include <chrono>

namespace herd::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double microsecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

}  // namespace herd::bench
