/*
 * Prints the usual console report while collecting one throughput figure per benchmark, then a
 * closing table. ReportRuns fills m_figures under the run name and PrintSummary only reads it, so
 * the summary belongs after the last ReportRuns call.
 */
#include "bench/summary_reporter.h"

#include <cstdio>

namespace {

// Benchmarks are named "<what>/<direction>"; OpenSSL's are "openssl-aes128-ecb/<direction>" and
// the block calls' "block-calls-<path>/<direction>".
std::string Direction(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(slash + 1);
}

}  // namespace

// With repetitions the median is kept; a single run stands for itself.
void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    auto rate = run.counters.find("bytes_per_second");
    if (rate == run.counters.end()) continue;
    const std::string name = run.run_name.str();
    Figure& figure = m_figures[name];
    // A median replaces whatever is held; a single run replaces only another single run, so a
    // repetition can't displace the median.
    if (median || !figure.median) figure = Figure{rate->second.value, median};
  }
}

void SummaryReporter::PrintSummary(const std::vector<std::string>& order) const {
  std::printf("\n%-36s %12s %12s\n", "benchmark", "MB/s", "vs OpenSSL");
  for (const std::string& name : order) {
    auto figure = m_figures.find(name);
    if (figure == m_figures.end()) continue;  // filtered out, or failed
    const double rate = figure->second.bytesPerSecond;
    auto openssl = m_figures.find("openssl-aes128-ecb/" + Direction(name));
    // rfind from position 0 is a prefix test. A block call at 3000 MB/s against OpenSSL's 4000
    // shows 0.75; without a usable OpenSSL figure the column stays blank.
    if (name.rfind("block-calls-", 0) == 0 && openssl != m_figures.end() && openssl->second.bytesPerSecond > 0) {
      std::printf("%-36s %12.1f %12.2f\n", name.c_str(), rate / 1e6, rate / openssl->second.bytesPerSecond);
    } else {
      std::printf("%-36s %12.1f %12s\n", name.c_str(), rate / 1e6, "");
    }
  }
}
