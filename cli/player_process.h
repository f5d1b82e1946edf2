#pragma once
// The player zlv play starts, as a child process it can tell has exited
// (cli/posix/player_process_posix.cpp, cli/win32/player_process_win32.cpp).
#include <string>
#include <vector>

// Whether a program of that name can be started (found on PATH).
bool ProgramInstalled(const std::u16string& name);

class CPlayerProcess {
 public:
  CPlayerProcess() = default;
  ~CPlayerProcess();
  CPlayerProcess(const CPlayerProcess&) = delete;
  CPlayerProcess& operator=(const CPlayerProcess&) = delete;

  // Starts words[0] with the other words and url as arguments. Empty words start what the
  // desktop opens url with: on Windows the program registered for extension (".mp4"), else the
  // browser; on Linux xdg-open. False with the system's reason.
  bool Start(const std::vector<std::u16string>& words, const std::u16string& url, const std::u16string& extension,
             std::u16string* reason);
  // True once the started program has ended; never for a hand-over whose end cannot be seen.
  bool Exited();
  bool HandedOver() const { return m_handedOver; }
  // The name shown for what was started.
  const std::u16string& Name() const { return m_name; }

 private:
  long long m_process = 0;  // a process id on POSIX, a process handle on Windows; 0: none
  std::u16string m_name;
  bool m_handedOver = false;  // the opener passed the URL on and returned
};
