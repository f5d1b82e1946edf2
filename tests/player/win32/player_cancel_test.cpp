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
  // Unloads the DLL once it says it may go, as COM does; false when it never said so.
  bool Unload() {
    using CanUnloadNow = HRESULT(WINAPI*)();
    auto canUnload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllCanUnloadNow")));
    if (canUnload == nullptr || !gui_test::WaitUntil([&] { return canUnload() == S_OK; })) return false;
    FreeLibrary(m_module);
    m_module = nullptr;
    return true;
  }

 private:
  HMODULE m_module;
};

enum class CancelMoment { BeforeTheDialog, WhileTheDialogIsUp };

void CancelAndUnload(const std::u16string& containerPath, CancelMoment moment) {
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
    dialog = WaitForPluginDialog(gui_test::kWaitMs);
    ASSERT_TRUE(dialog) << "the password dialog never showed";
  }
  EXPECT_EQ(handler->CancelObjectCreation(cookie.Get()), S_OK);
  ComPtr<IMFAsyncResult> result = end->Wait();
  ASSERT_TRUE(result) << "the cancelled request never ended";
  MF_OBJECT_TYPE type = MF_OBJECT_MEDIASOURCE;
  ComPtr<IUnknown> object;
  EXPECT_EQ(handler->EndCreateObject(result.Get(), &type, &object), MF_E_OPERATION_CANCELLED);
  EXPECT_FALSE(object);

  result.Reset();
  end.Reset();
  cookie.Reset();
  container.Reset();
  handler.Reset();
  ASSERT_TRUE(plugin.Unload()) << "DllCanUnloadNow never answered S_OK";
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
  for (CancelMoment moment : {CancelMoment::BeforeTheDialog, CancelMoment::WhileTheDialogIsUp}) {
    for (int round = 0; round < kRounds && !HasFatalFailure(); ++round) {
      SCOPED_TRACE(testing::Message() << (moment == CancelMoment::BeforeTheDialog ? "before" : "during")
                                      << " the dialog, round " << round);
      CancelAndUnload(containerPath, moment);
      ASSERT_EQ(GetModuleHandleW(L"Tesmora.dll"), nullptr)
          << "Tesmora.dll stayed loaded";
    }
  }
}

}  // namespace
