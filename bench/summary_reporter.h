#pragma once
// Google Benchmark's console output, followed by a table of each benchmark's median throughput,
// in the order the benchmarks were registered, and for the block calls their ratio to OpenSSL's
// AES-128-ECB in the same direction.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void PrintSummary(const std::vector<std::string>& order) const;

 private:
  struct Figure {
    double bytesPerSecond = 0;
    bool median = false;
  };
  std::map<std::string, Figure> m_figures;
};
