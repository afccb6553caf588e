#pragma once
// Every run of each side of a benchmark that times its sides itself (the
// office's, whose work goes on in another process), and each side's median
// run, as every other benchmark compares them: one lucky run of either side
// would move a best-of ratio.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class MedianRuns {
 public:
  void note(const std::string& name, double seconds) { runs_[name].push_back(seconds); }
  bool has(const std::string& name) const { return runs_.count(name) != 0; }
  double median(const std::string& name) const {
    std::vector<double> v = runs_.at(name);
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> runs_;  // seconds, every run of each
};
