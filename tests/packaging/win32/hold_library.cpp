// Keeps a DLL loaded, as Explorer keeps a shell extension, until told to let go:
//   hold_library DLL STOP_FILE
// Prints "held" once the DLL is loaded, then waits (two minutes at most) until STOP_FILE exists.
// Exit status 0 when the DLL was loaded and the stop file came.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hold_library DLL STOP_FILE\n");
    return 1;
  }
  HMODULE library = LoadLibraryW(argv[1]);
  if (!library) {
    std::fprintf(stderr, "hold_library: cannot load the DLL (error %lu)\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  bool stopped = false;
  for (int waited = 0; waited < 120000 && !stopped; waited += 100) {
    stopped = GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES;
    if (!stopped) Sleep(100);
  }
  FreeLibrary(library);
  return stopped ? 0 : 1;
}
