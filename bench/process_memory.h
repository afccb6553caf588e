#pragma once
// The process's resident memory as Linux counts it, for the benchmarks that
// show their peak beside their time: now ("VmRSS:") or at its peak since the
// last reset ("VmHWM:").
//
//   resetPeakMemory();
//   …
//   state.counters["peak_MB"] = memoryMb("VmHWM:");

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

inline long memoryKb(const char* which) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(which, 0) == 0) return std::atol(line.c_str() + std::strlen(which));
  return 0;
}

inline double memoryMb(const char* which) { return double(memoryKb(which)) / 1024.0; }

// Lowers the peak to what the process holds now.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
