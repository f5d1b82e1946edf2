#pragma once
// Google Benchmark's console output, followed by a table of each benchmark's median throughput
// and its ratio to OpenSSL's AES-128-ECB in the same direction.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void PrintSummary() const;

 private:
  struct Figure {
    double bytesPerSecond = 0;
    bool median = false;
  };
  std::vector<std::string> m_order;
  std::map<std::string, Figure> m_figures;
};
