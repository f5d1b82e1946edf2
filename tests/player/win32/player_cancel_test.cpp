// A player that gives up on an open and closes at once: it cancels the request, takes the
// cancelled end, lets go of everything and unloads Tesmora.dll as soon as DllCanUnloadNow
// allows. No thread of the plug-in may still be running its code by then. Run many times,
// with the cancel arriving at the two moments a player can choose: before the password dialog
// shows and while it is up.
#include <gtest/gtest.h>

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <wrl/client.h>

#include <string>

#include "player/win32/mf_byte_stream_handler.h"
#include "player/win32/tesmora_class.h"
#include "tests/batch/container_fixture.h"
#include "tests/player/win32/async_done.h"
#include "tests/player/win32/player_client.h"
#include "tests/test_support.h"
#include "tests/win32/dialog_driver.h"

namespace {

using Microsoft::WRL::ComPtr;
using namespace player_test;

constexpr int kRounds = 25;
// One deadline for all the rounds, below the test's CTest limit (120 s, Wine's start included):
// each wait takes what is left of it, and a machine too loaded to finish says which round it
// reached instead of being stopped by CTest with nothing said.
constexpr ULONGLONG kAllRoundsMs = 90000;

// What is left of the deadline, in milliseconds; 0 once it has passed.
int MsLeft(ULONGLONG deadline) {
  ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// Tesmora.dll loaded by this test alone, as COM loads it for a player, and its handler.
class CLoadedPlugin {
 public:
  CLoadedPlugin() : m_module(LoadLibraryW(reinterpret_cast<const wchar_t*>(TesmoraPath().c_str()))) {}
  ~CLoadedPlugin() {
    if (m_module != nullptr) FreeLibrary(m_module);
  }
  HRESULT MakeHandler(ComPtr<IMFByteStreamHandler>* handler) {
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
    if (get == nullptr) return E_NOTIMPL;
    ComPtr<IClassFactory> factory;
    HRESULT result = get(CLSID_ZlvByteStreamHandler, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf()));
    if (FAILED(result)) return result;
    return factory->CreateInstance(nullptr, __uuidof(IMFByteStreamHandler),
                                   reinterpret_cast<void**>(handler->ReleaseAndGetAddressOf()));
  }
  // Unloads the DLL once it says it may go, as COM does; false when it never said so in time.
  bool Unload(int timeoutMs) {
    using CanUnloadNow = HRESULT(WINAPI*)();
    auto canUnload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllCanUnloadNow")));
    if (canUnload == nullptr || !gui_test::WaitUntil([&] { return canUnload() == S_OK; }, timeoutMs)) return false;
    FreeLibrary(m_module);
    m_module = nullptr;
    return true;
  }

 private:
  HMODULE m_module;
};

enum class CancelMoment { BeforeTheDialog, WhileTheDialogIsUp };

void CancelAndUnload(const std::u16string& containerPath, CancelMoment moment, ULONGLONG deadline) {
  CLoadedPlugin plugin;
  ComPtr<IMFByteStreamHandler> handler;
  ASSERT_EQ(plugin.MakeHandler(&handler), S_OK);
  ComPtr<IMFByteStream> container;
  ASSERT_EQ(MFCreateFile(MF_ACCESSMODE_READ, MF_OPENMODE_FAIL_IF_NOT_EXIST, MF_FILEFLAGS_NONE,
                         reinterpret_cast<const wchar_t*>(containerPath.c_str()), &container),
            S_OK);
  ComPtr<CRequestDone> end(new CRequestDone());
  ComPtr<IUnknown> cookie;
  ASSERT_EQ(handler->BeginCreateObject(container.Get(), reinterpret_cast<const wchar_t*>(containerPath.c_str()),
                                       MF_RESOLUTION_MEDIASOURCE, nullptr, &cookie, end.Get(), nullptr),
            S_OK);
  HWND dialog = nullptr;
  if (moment == CancelMoment::WhileTheDialogIsUp) {
    dialog = WaitForPluginDialog(MsLeft(deadline));
    ASSERT_TRUE(dialog) << "the password dialog had not shown by the deadline";
  }
  EXPECT_EQ(handler->CancelObjectCreation(cookie.Get()), S_OK);
  ComPtr<IMFAsyncResult> result = end->Wait(MsLeft(deadline));
  ASSERT_TRUE(result) << "the cancelled request had not ended by the deadline";
  MF_OBJECT_TYPE type = MF_OBJECT_MEDIASOURCE;
  ComPtr<IUnknown> object;
  EXPECT_EQ(handler->EndCreateObject(result.Get(), &type, &object), MF_E_OPERATION_CANCELLED);
  EXPECT_FALSE(object);

  result.Reset();
  end.Reset();
  cookie.Reset();
  container.Reset();
  handler.Reset();
  ASSERT_TRUE(plugin.Unload(MsLeft(deadline))) << "DllCanUnloadNow had not answered S_OK by the deadline";
  // A dialog still up would have lost its code; none may show after the cancel either.
  if (dialog != nullptr) {
    EXPECT_FALSE(IsWindow(dialog));
  }
  EXPECT_FALSE(FindPluginDialog());
}

TEST(PlayerCancelTest, ACancelFollowedAtOnceByUnloadingTheDllHoldsEveryTime) {
  CMediaFramework framework;
  ASSERT_TRUE(framework.Started());
  // Only a DLL that nobody else holds is really unloaded.
  ASSERT_EQ(GetModuleHandleW(L"Tesmora.dll"), nullptr)
      << "Tesmora.dll is already loaded in this process";
  test_support::ScratchFolder folder;
  const std::u16string containerPath = folder.File(u"clip.avi.zlv");
  ASSERT_TRUE(test_support::MakeContainer(containerPath, u"clip.avi", test_support::PatternBytes(70000, 3), u"pw"));
  const ULONGLONG deadline = GetTickCount64() + kAllRoundsMs;
  int roundsDone = 0;
  for (CancelMoment moment : {CancelMoment::BeforeTheDialog, CancelMoment::WhileTheDialogIsUp}) {
    for (int round = 0; round < kRounds && !HasFatalFailure(); ++round, ++roundsDone) {
      SCOPED_TRACE(testing::Message() << (moment == CancelMoment::BeforeTheDialog ? "before" : "during")
                                      << " the dialog, round " << round << " (" << roundsDone << " of "
                                      << 2 * kRounds << " rounds done, " << kAllRoundsMs / 1000
                                      << " s for them all)");
      ASSERT_GT(MsLeft(deadline), 0) << "the deadline passed before this round";
      CancelAndUnload(containerPath, moment, deadline);
      ASSERT_EQ(GetModuleHandleW(L"Tesmora.dll"), nullptr)
          << "Tesmora.dll stayed loaded";
    }
  }
}

}  // namespace
