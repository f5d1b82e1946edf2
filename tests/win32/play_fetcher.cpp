// A stand-in player for the zelvor.exe play test, registered as the program that opens .mp4:
// it fetches the link it is given as a player would (a HEAD, the whole file, then ranges at
// random offsets) and writes what it got beside the report named by ZELVOR_TEST_FETCH_REPORT:
// report.whole, report.range<i>, and the report itself, written last, one line per request.
#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/win32/http_fetch.h"

namespace {

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t report[MAX_PATH] = {};
  if (argc < 2 || !GetEnvironmentVariableW(L"ZELVOR_TEST_FETCH_REPORT", report, MAX_PATH)) return 2;
  const std::wstring link = argv[argc - 1];
  std::string lines = "link " + Narrow(link) + "\n";
  CHttpLink connection(link);
  if (!connection.connected()) return 4;

  HttpAnswer head, whole;
  connection.Fetch(L"HEAD", L"", &head);
  lines += "head " + std::to_string(head.status) + " " + Narrow(head.contentLength) + "\n";
  connection.Fetch(L"GET", L"", &whole);
  lines += "whole " + std::to_string(whole.status) + " " + std::to_string(whole.body.size()) + "\n";
  WriteFileBytes(std::wstring(report) + L".whole", whole.body);

  // Ranges at random offsets, one reaching the end and one from the end.
  const uint64_t size = whole.body.size();
  std::mt19937_64 random(20261218);
  std::vector<std::wstring> ranges;
  for (int i = 0; i < 12 && size > 1; ++i) {
    uint64_t first = random() % size;
    uint64_t last = first + random() % 70000;
    ranges.push_back(L"bytes=" + std::to_wstring(first) + L"-" + std::to_wstring(last));
  }
  ranges.push_back(L"bytes=" + std::to_wstring(size / 2) + L"-");
  ranges.push_back(L"bytes=-1000");
  for (size_t i = 0; i < ranges.size(); ++i) {
    HttpAnswer part;
    connection.Fetch(L"GET", L"Range: " + ranges[i], &part);
    lines += "range " + Narrow(ranges[i]) + " " + std::to_string(part.status) + " " +
             std::to_string(part.body.size()) + "\n";
    WriteFileBytes(std::wstring(report) + L".range" + std::to_wstring(i), part.body);
  }
  std::wstring partial = std::wstring(report) + L".partial";
  if (!WriteFileBytes(partial, lines)) return 5;
  return MoveFileExW(partial.c_str(), report, MOVEFILE_REPLACE_EXISTING) ? 0 : 6;
}
