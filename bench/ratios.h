#pragma once
// What a benchmark is for: the program's figure against its reference, side
// by side from the same run. Benchmarks named "<What>_<Program>/<size>" and
// "<What>_<Reference>/<size>" are paired, and after the usual table each
// pair's ratio is printed, with how each side grows from one size to the
// next (10 times the rows should cost about 10 times the time). Run with
// --benchmark_repetitions=N on a busy machine: the medians are compared.
//
//   int main(int argc, char** argv) { return RunWithRatios(argc, argv, "Layer", "Raw"); }

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string program, std::string reference)
      : program_("_" + std::move(program)), reference_("_" + std::move(reference)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // With repetitions, their median stands for the benchmark.
      if (r.error_occurred || (!r.aggregate_name.empty() && r.aggregate_name != "median")) continue;
      double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      // Without the aggregate's suffix ("_median"), which would hide the run
      // from its pair and leave the last repetition standing for it.
      std::string name = r.run_name.str();
      // "<What>_<side>/<size>/…": the size is the first argument, if any.
      size_t slash = name.find('/');
      std::string base = name.substr(0, slash);
      long size = 0;
      if (slash != std::string::npos) size = std::strtol(name.c_str() + slash + 1, nullptr, 10);
      for (const std::string* side : {&program_, &reference_}) {
        if (base.size() > side->size() &&
            base.compare(base.size() - side->size(), side->size(), *side) == 0) {
          Figures& f = figures_[{base.substr(0, base.size() - side->size()), size}];
          (side == &program_ ? f.program : f.reference) = seconds;
        }
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (figures_.empty()) return;  // a benchmark with no pairs
    std::printf("\n%-28s %10s %14s %14s %8s %10s %10s\n", "", "size", program_.c_str() + 1,
                reference_.c_str() + 1, "ratio", "growth", "growth");
    std::printf("%-28s %10s %14s %14s %8s %10s %10s\n", "", "", "", "", "", program_.c_str() + 1,
                reference_.c_str() + 1);
    const Figures* previous = nullptr;
    std::string previousWhat;
    long previousSize = 0;
    for (const auto& [key, f] : figures_) {
      const auto& [what, size] = key;
      bool grows = previous && previousWhat == what && previousSize > 0;
      std::printf("%-28s %10ld %14s %14s %8s %10s %10s\n", what.c_str(), size, time(f.program).c_str(),
                  time(f.reference).c_str(),
                  f.program > 0 && f.reference > 0 ? fixed(f.program / f.reference, 2).c_str() : "",
                  grows ? growth(previous->program, f.program).c_str() : "",
                  grows ? growth(previous->reference, f.reference).c_str() : "");
      previous = &f;
      previousWhat = what;
      previousSize = size;
    }
    std::fflush(stdout);
  }

 private:
  struct Figures {
    double program = 0, reference = 0;
  };

  static std::string fixed(double v, int digits) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
  }
  static std::string time(double seconds) {
    if (seconds <= 0) return "";
    if (seconds >= 1) return fixed(seconds, 2) + " s";
    if (seconds >= 1e-3) return fixed(seconds * 1e3, 2) + " ms";
    return fixed(seconds * 1e6, 1) + " us";
  }
  static std::string growth(double before, double after) {
    return before > 0 && after > 0 ? fixed(after / before, 1) + "x" : "";
  }

  std::string program_, reference_;
  std::map<std::pair<std::string, long>, Figures> figures_;
};

inline int RunWithRatios(int argc, char** argv, std::string program, std::string reference) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(program), std::move(reference));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
