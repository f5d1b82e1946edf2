// A stand-in player for the zelvor.exe play test, registered as the program that opens .mp4:
// it fetches the link it is given as a player would (a HEAD, the whole file, then ranges at
// random offsets) and writes what it got beside the report named by ZELVOR_TEST_FETCH_REPORT:
// report.whole, report.range<i>, and the report itself, written last, one line per request.
#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Answer {
  DWORD status = 0;
  std::string body;
  std::wstring contentLength;
};

bool Fetch(HINTERNET connection, const wchar_t* verb, const std::wstring& path, const std::wstring& range,
           Answer* answer) {
  HINTERNET request = WinHttpOpenRequest(connection, verb, path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_ESCAPE_DISABLE);
  if (!request) return false;
  bool ok = WinHttpSendRequest(request, range.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : range.c_str(),
                               range.empty() ? 0 : static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            WinHttpReceiveResponse(request, nullptr);
  if (ok) {
    DWORD size = sizeof(answer->status);
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &answer->status, &size, WINHTTP_NO_HEADER_INDEX);
    wchar_t length[64] = {};
    size = sizeof(length);
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length, &size,
                            WINHTTP_NO_HEADER_INDEX))
      answer->contentLength = length;
    char buffer[65536];
    DWORD read = 0;
    while (wcscmp(verb, L"HEAD") != 0 && WinHttpReadData(request, buffer, sizeof(buffer), &read) && read > 0)
      answer->body.append(buffer, read);
  }
  WinHttpCloseHandle(request);
  return ok;
}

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
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof(parts);
  wchar_t host[256] = {}, path[2048] = {};
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  if (!WinHttpCrackUrl(link.c_str(), 0, 0, &parts)) return 3;
  HINTERNET session = WinHttpOpen(L"play_fetcher", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection = session ? WinHttpConnect(session, host, parts.nPort, 0) : nullptr;
  if (!connection) return 4;

  Answer head, whole;
  Fetch(connection, L"HEAD", path, L"", &head);
  lines += "head " + std::to_string(head.status) + " " + Narrow(head.contentLength) + "\n";
  Fetch(connection, L"GET", path, L"", &whole);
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
    Answer part;
    Fetch(connection, L"GET", path, L"Range: " + ranges[i], &part);
    lines += "range " + Narrow(ranges[i]) + " " + std::to_string(part.status) + " " +
             std::to_string(part.body.size()) + "\n";
    WriteFileBytes(std::wstring(report) + L".range" + std::to_wstring(i), part.body);
  }
  WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  std::wstring partial = std::wstring(report) + L".partial";
  if (!WriteFileBytes(partial, lines)) return 5;
  return MoveFileExW(partial.c_str(), report, MOVEFILE_REPLACE_EXISTING) ? 0 : 6;
}
