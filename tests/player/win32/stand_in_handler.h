#pragma once
// A stand-in for the media handler a player would find for the stored file's type. It makes no
// real media source: its "source" only keeps the byte stream and URL it was handed, for the
// test to examine. It is registered as a class object of the test process and under HKCU's
// ByteStreamHandlers for one extension, so that the system's resolver finds it through the
// registry, as it finds a real handler (Wine 8's local registration of byte-stream handlers
// is broken).
#include <windows.h>
#include <mfidl.h>
#include <wrl/client.h>

#include <atomic>
#include <string>

namespace player_test {

class CStandInSource : public IUnknown {
 public:
  CStandInSource(IMFByteStream* stream, const std::u16string& url);
  virtual ~CStandInSource();

  // The stand-in's source behind an object the resolver gave back, or null.
  static CStandInSource* From(IUnknown* object);

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  STDMETHODIMP_(ULONG) Release() override;

  Microsoft::WRL::ComPtr<IMFByteStream> stream;
  std::u16string url;

 private:
  std::atomic<ULONG> m_references{0};
};

// Registers the stand-in for extension (".avi") while it lives.
class CStandInRegistration {
 public:
  explicit CStandInRegistration(const wchar_t* extension);
  ~CStandInRegistration();
  CStandInRegistration(const CStandInRegistration&) = delete;
  CStandInRegistration& operator=(const CStandInRegistration&) = delete;
  bool Registered() const { return m_cookie != 0 && m_keyWritten; }

 private:
  std::wstring m_keyPath;
  DWORD m_cookie = 0;
  bool m_keyWritten = false;
};

// How many times the stand-in was asked to make a source, and how many of its sources live.
int StandInRequests();
int StandInSourcesAlive();

}  // namespace player_test
