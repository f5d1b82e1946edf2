// zelvor.exe play under Wine: the time from 确定 in the password dialog to the first byte the
// player receives, the rate of one whole read of the link, and the program's largest working set
// while it streams. The player is this program itself, registered for .mp4 for the run:
//   play_bench ZELVOR_EXE [MiB] [ROUNDS]      (default 1024 MiB, 3 rounds)
//   play_bench --player LINK                  (as the registered player: reads the link once)
#include <windows.h>
#include <psapi.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/resources/play_resource.h"
#include "crypto/encrypt_file.h"

namespace {

// Runs as two cooperating processes from one executable. The measuring one makes a container,
// registers itself as the .mp4 player, then in each round starts the given program, enters the
// password and polls for a report. The player reads the link, notes its times and leaves them in
// that report, a file in the temporary folder. The file and the system clock are all the two
// share, so the report must be gone before a round starts and complete when it appears.
const wchar_t kPlayerClass[] = L"ZelvorPlayBenchPlayer";

// Joins the two halves of the system time, counted in units of 100 ns. Both processes read this
// same clock, so the player's times can be subtracted from the moment of the click.
int64_t Now100ns() {
  FILETIME time;
  GetSystemTimePreciseAsFileTime(&time);
  return (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::wstring ReportPath() {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + L"play_bench_report.txt";
}

// The player: one GET of the whole link, noting when its first byte came.
int RunPlayer(const wchar_t* link) {
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof(parts);
  wchar_t host[256] = {}, path[2048] = {};
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  if (!WinHttpCrackUrl(link, 0, 0, &parts)) return 3;
  HINTERNET session = WinHttpOpen(L"play_bench", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection = WinHttpConnect(session, host, parts.nPort, 0);
  // With escaping disabled the path is sent just as the link spells it.
  HINTERNET request = WinHttpOpenRequest(connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_ESCAPE_DISABLE);
  int64_t first = 0;
  uint64_t total = 0;
  if (request && WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
      WinHttpReceiveResponse(request, nullptr)) {
    std::vector<char> buffer(1 << 20);
    DWORD read = 0;
    // A successful read of 0 bytes marks the end of the response. The first time is taken once the
    // first piece has arrived, not when the headers do.
    while (WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read) && read > 0) {
      if (first == 0) first = Now100ns();
      total += read;
    }
  }
  int64_t end = Now100ns();
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  std::wstring report = ReportPath();
  // Written under another name and then renamed, so the polling process can't open a report that
  // is still half written.
  FILE* file = _wfopen((report + L".partial").c_str(), L"w");
  if (!file) return 4;
  fprintf(file, "%lld %lld %llu\n", static_cast<long long>(first), static_cast<long long>(end),
          static_cast<unsigned long long>(total));
  fclose(file);
  return MoveFileExW((report + L".partial").c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}

// The size and the password are set before BeginData, and the pieces then add up to exactly that
// size. For 1 MiB that is 51 pieces of 20480 bytes and a last one of 4096.
bool MakeContainer(const std::wstring& path, uint64_t bytes) {
  CEncryptFile container;
  if (!container.Create(reinterpret_cast<const char16_t*>(path.c_str()), u"bench.mp4", platform::kCreateAlways))
    return false;
  container.SetDataSize(bytes);
  container.SetPassword(u"bench pw", 16, 16);
  if (!container.BeginData()) return false;
  std::vector<uint8_t> buffer(20480 + 16, 0x5a);
  for (uint64_t done = 0; done < bytes; done += 20480) {
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(20480, bytes - done));
    if (!container.WriteData(buffer.data(), count)) return false;
  }
  return container.WriteTrailer() != 0;
}

void SetDefault(const std::wstring& key, const std::wstring& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr))
    return;
  // A null value name sets the key's default value. The length is in bytes and includes the ending
  // null.
  RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
}

HWND WaitForWindow(const wchar_t* title, DWORD process, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    HWND found = nullptr;
    // Each search goes on after the window found last, so a window of another process with the
    // same title is passed over instead of hiding the right one.
    while ((found = FindWindowExW(nullptr, found, nullptr, title)) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(found, &owner);
      if (owner == process && IsWindowVisible(found)) return found;
    }
    Sleep(20);
  }
  return nullptr;
}

struct Round {
  double firstByteMs = -1, mibPerSecond = 0, peakMiB = 0;
};

bool RunRound(const std::wstring& zelvor, const std::wstring& container, Round* round) {
  // The report's appearance is the sign that the player is done; one left from an earlier round
  // would end this round at once with old figures.
  DeleteFileW(ReportPath().c_str());
  std::wstring line = L"\"" + zelvor + L"\" play -file \"" + container + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer rather than
  // a constant.
  if (!CreateProcessW(zelvor.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  HWND dialog = WaitForWindow(L"ZelVOR", process.dwProcessId, 60000);
  bool ok = dialog != nullptr;
  int64_t clicked = 0;
  if (ok) {
    SendDlgItemMessageW(dialog, IDC_PLAY_PASSWORD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"bench pw"));
    // Taken before the click is posted, so all the work that OK sets off counts. The password was
    // sent, not posted, and is in place by then.
    clicked = Now100ns();
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }
  SIZE_T peak = 0;
  FILE* report = nullptr;
  for (int waited = 0; ok && waited < 600000 && !(report = _wfopen(ReportPath().c_str(), L"r")); waited += 50) {
    PROCESS_MEMORY_COUNTERS counters = {};
    if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof(counters)))
      peak = std::max({peak, counters.WorkingSetSize, counters.PeakWorkingSetSize});
    Sleep(50);
  }
  if (report) {
    long long first = 0, end = 0;
    unsigned long long total = 0;
    if (fscanf(report, "%lld %lld %llu", &first, &end, &total) == 3 && first > 0) {
      // 10^4 units make a millisecond and 10^7 a second: a first byte 2500000 units after the
      // click is 250 ms, and 1024 MiB in the next 20000000 units is 512 MiB/s. The rate leaves out
      // the wait for the first byte.
      round->firstByteMs = (first - clicked) / 1e4;
      round->mibPerSecond = total / 1048576.0 / ((end - first) / 1e7);
    }
    fclose(report);
  }
  round->peakMiB = peak / 1048576.0;
  HWND playing = WaitForWindow(L"正在播放", process.dwProcessId, 10000);
  if (playing) PostMessageW(playing, WM_COMMAND, IDC_PLAY_STOP, 0);
  // Reached after a failed round too, so the program is stopped by force if it does not leave
  // within 30 seconds.
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ok && report != nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Tested first, because the command registered below starts this same program with these two
  // arguments.
  if (argc == 3 && std::wstring(argv[1]) == L"--player") return RunPlayer(argv[2]);
  if (argc < 2) {
    fprintf(stderr, "usage: play_bench ZELVOR_EXE [MiB] [ROUNDS]\n");
    return 2;
  }
  const std::wstring zelvor = argv[1];
  const uint64_t mib = argc > 2 ? _wtoi(argv[2]) : 1024;
  const int rounds = argc > 3 ? _wtoi(argv[3]) : 3;
  wchar_t self[MAX_PATH], temp[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  GetTempPathW(MAX_PATH, temp);
  const std::wstring container = std::wstring(temp) + L"play_bench.zlv";
  printf("making a container of %llu MiB...\n", static_cast<unsigned long long>(mib));
  if (!MakeContainer(container, mib << 20)) {
    fprintf(stderr, "cannot make %ls\n", container.c_str());
    return 1;
  }
  SetDefault(L".mp4", kPlayerClass);
  // The quotes keep a path with spaces in one piece; the shell puts the link in place of %1.
  SetDefault(std::wstring(kPlayerClass) + L"\\shell\\open\\command", L"\"" + std::wstring(self) + L"\" --player \"%1\"");
  std::vector<double> firsts;
  int status = 0;
  for (int i = 0; i < rounds; ++i) {
    Round round;
    if (!RunRound(zelvor, container, &round)) {
      fprintf(stderr, "round %d failed\n", i + 1);
      status = 1;
      break;
    }
    printf("round %d: first byte %.0f ms after 确定, whole read %.0f MiB/s, largest working set %.1f MiB\n", i + 1,
           round.firstByteMs, round.mibPerSecond, round.peakMiB);
    firsts.push_back(round.firstByteMs);
  }
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kPlayerClass);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L".mp4");
  DeleteFileW(container.c_str());
  if (!firsts.empty()) {
    std::sort(firsts.begin(), firsts.end());
    // An even count takes the upper of the middle pair: the third of four.
    printf("median first byte: %.0f ms\n", firsts[firsts.size() / 2]);
  }
  return status;
}
