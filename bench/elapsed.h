#pragma once
// The seconds a run took, as a benchmark's manual time and its figures
// take them.

#include <chrono>

inline double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}
inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return seconds(std::chrono::steady_clock::now() - start);
}
