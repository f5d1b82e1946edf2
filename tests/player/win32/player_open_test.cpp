// Tesmora.dll under the system's source resolver: a .zlv container opened by URL reaches the
// plug-in through the registry, the password dialog is answered, and the stand-in handler of
// the stored file's type receives a byte stream of the plain file.
#include <gtest/gtest.h>

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

#include "platform/file_system.h"
#include "platform/path.h"
#include "player/win32/mf_byte_stream_handler.h"
#include "player/win32/tesmora_class.h"
#include "player/win32/tesmora_resource.h"
#include "tests/batch/container_fixture.h"
#include "tests/player/win32/async_done.h"
#include "tests/player/win32/player_client.h"
#include "tests/player/win32/stand_in_handler.h"
#include "tests/test_support.h"
#include "tests/win32/dialog_driver.h"

namespace {

using Microsoft::WRL::ComPtr;
using namespace player_test;
using gui_test::Utf8;

constexpr char16_t kPassword[] = u"放映 pass";
constexpr size_t kPlainSize = (1 << 20) + 1234;  // not whole blocks: the last one is padded

class PlayerOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(framework.Started());
    ASSERT_TRUE(plugin.Registered());
    ASSERT_TRUE(standIn.Registered());
    plain = test_support::PatternBytes(kPlainSize, 14);
    containerPath = folder.File(u"clip.avi.zlv");
    ASSERT_TRUE(test_support::MakeContainer(containerPath, u"clip.avi", plain, kPassword));
  }

  // Opens the container by URL on this thread while script answers the dialog from another.
  HRESULT OpenDriven(const std::function<void(HWND dialog)>& script, ComPtr<IUnknown>* object) {
    std::thread driver([&] {
      HWND dialog = WaitForPluginDialog(gui_test::kWaitMs);
      ASSERT_TRUE(dialog) << "no password dialog";
      script(dialog);
    });
    HRESULT result = OpenByUrl(containerPath, object);
    driver.join();
    return result;
  }

  static void Answer(HWND dialog, const std::u16string& password) {
    gui_test::SetItemText(dialog, IDC_PASSWORD, password);
    gui_test::Click(dialog, IDOK);
  }

  CMediaFramework framework;
  CRegisteredPlugin plugin;
  CStandInRegistration standIn{L".avi"};
  test_support::ScratchFolder folder;
  std::string plain;
  std::u16string containerPath;
};

std::u16string StringAttribute(IMFByteStream* stream, REFGUID key) {
  ComPtr<IMFAttributes> attributes;
  if (FAILED(stream->QueryInterface(IID_PPV_ARGS(&attributes)))) return u"(no attributes)";
  wchar_t* value = nullptr;
  UINT32 length = 0;
  if (FAILED(attributes->GetAllocatedString(key, &value, &length))) return u"(none)";
  std::u16string text(reinterpret_cast<const char16_t*>(value), length);
  CoTaskMemFree(value);
  return text;
}

TEST_F(PlayerOpenTest, WrongPasswordIsRefusedInTheDialogThenTheStandInGetsThePlainStream) {
  ComPtr<IUnknown> object;
  HRESULT result = OpenDriven(
      [&](HWND dialog) {
        EXPECT_EQ(Utf8(gui_test::ItemText(dialog, IDC_FILE_NAME)), "clip.avi.zlv");
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDC_PASSWORD), GWL_STYLE) & ES_PASSWORD);
        Answer(dialog, u"wrong");
        gui_test::MessageBoxSeen seen = gui_test::AnswerMessageBox(WindowThread(dialog), dialog, IDOK);
        EXPECT_EQ(Utf8(seen.text), Utf8(u"密码错误，请重新输入"));
        EXPECT_EQ(Utf8(seen.title), "ZelVOR");
        EXPECT_TRUE(IsWindowVisible(dialog));
        Answer(dialog, kPassword);
      },
      &object);
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(StandInRequests(), 1);
  CStandInSource* source = CStandInSource::From(object.Get());
  ASSERT_TRUE(source);
  EXPECT_EQ(Utf8(source->url), "clip.avi");
  IMFByteStream* stream = source->stream.Get();
  QWORD length = 0;
  EXPECT_EQ(stream->GetLength(&length), S_OK);
  EXPECT_EQ(length, kPlainSize);
  DWORD capabilities = 0;
  EXPECT_EQ(stream->GetCapabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, static_cast<DWORD>(MFBYTESTREAM_IS_READABLE | MFBYTESTREAM_IS_SEEKABLE));
  EXPECT_EQ(Utf8(StringAttribute(stream, MF_BYTESTREAM_CONTENT_TYPE)), "video/avi");
  EXPECT_EQ(Utf8(StringAttribute(stream, MF_BYTESTREAM_ORIGIN_NAME)), "clip.avi");

  object.Reset();  // the source, and with it our stream, the reader and its key
  EXPECT_EQ(StandInSourcesAlive(), 0);
  EXPECT_EQ(plugin.WaitUntilUnloadable(), S_OK);
}

struct Range {
  QWORD offset;
  ULONG size;
};

// Ranges that matter (the first bytes, block edges, the last block with its filler, past the
// end) and random ones up to 64 KiB.
std::vector<Range> ReadRanges() {
  const QWORD size = kPlainSize;
  std::vector<Range> ranges = {{0, 1}, {0, 65536}, {15, 2}, {16, 16}, {4095, 4098}, {size - 1, 1},
                               {size - 10, 64}, {size, 16}, {size - 65536, 65536}, {0, 0}};
  std::mt19937 random(1414);
  for (int i = 0; i < 40; ++i) {
    QWORD offset = std::uniform_int_distribution<QWORD>(0, size)(random);
    ranges.push_back({offset, std::uniform_int_distribution<ULONG>(1, 65536)(random)});
  }
  return ranges;
}

std::string Expected(const std::string& plain, const Range& range) {
  return range.offset >= plain.size() ? std::string() : plain.substr(range.offset, range.size);
}

// Each stream test reads a format-1 container and a strong one (format 2) holding the same
// plain bytes. Tesmora.dll is loaded from the build's folder, not this program's, as a player
// loads it from where it was installed.
class PlayerStreamTest : public PlayerOpenTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    PlayerOpenTest::SetUp();
    if (GetParam() == 2) {
      ASSERT_TRUE(platform::DeleteFileAt(containerPath));
      ASSERT_TRUE(test_support::MakeStrongContainer(containerPath, u"clip.avi", plain, kPassword));
    }
    ASSERT_EQ(OpenDriven([](HWND dialog) { Answer(dialog, kPassword); }, &source), S_OK);
    ASSERT_TRUE(CStandInSource::From(source.Get()));
    stream = CStandInSource::From(source.Get())->stream;
  }
  void TearDown() override {
    stream.Reset();
    source.Reset();
    EXPECT_EQ(plugin.WaitUntilUnloadable(), S_OK);
  }

  ComPtr<IUnknown> source;
  ComPtr<IMFByteStream> stream;
};

TEST_P(PlayerStreamTest, SynchronousReadsGiveThePlainBytesAndMoveThePosition) {
  for (const Range& range : ReadRanges()) {
    SCOPED_TRACE(testing::Message() << "offset " << range.offset << " size " << range.size);
    ASSERT_EQ(stream->SetCurrentPosition(range.offset), S_OK);
    std::string buffer(range.size, '\0');
    ULONG read = 12345;
    ASSERT_EQ(stream->Read(reinterpret_cast<BYTE*>(&buffer[0]), range.size, &read), S_OK);
    buffer.resize(read);
    EXPECT_EQ(buffer == Expected(plain, range), true);
    QWORD position = 0;
    EXPECT_EQ(stream->GetCurrentPosition(&position), S_OK);
    EXPECT_EQ(position, range.offset + read);
  }
}

TEST_P(PlayerStreamTest, AsynchronousReadsGiveThePlainBytesAndReadOn) {
  for (const Range& range : ReadRanges()) {
    SCOPED_TRACE(testing::Message() << "offset " << range.offset << " size " << range.size);
    ASSERT_EQ(stream->SetCurrentPosition(range.offset), S_OK);
    std::string buffer(range.size, '\0');
    ComPtr<CReadDone> done(new CReadDone());
    ASSERT_EQ(stream->BeginRead(reinterpret_cast<BYTE*>(&buffer[0]), range.size, done.Get(), nullptr), S_OK);
    ULONG read = 12345;
    ASSERT_EQ(done->End(stream.Get(), &read), S_OK);
    buffer.resize(read);
    EXPECT_EQ(buffer == Expected(plain, range), true);
  }
  // Several reads in flight at once, each where the one before it ends.
  ASSERT_EQ(stream->SetCurrentPosition(100), S_OK);
  std::vector<std::string> buffers(8, std::string(30000, '\0'));
  std::vector<ComPtr<CReadDone>> reads;
  for (std::string& buffer : buffers) {
    reads.emplace_back(new CReadDone());
    ASSERT_EQ(stream->BeginRead(reinterpret_cast<BYTE*>(&buffer[0]), 30000, reads.back().Get(), nullptr), S_OK);
  }
  for (size_t i = 0; i < reads.size(); ++i) {
    ULONG read = 0;
    ASSERT_EQ(reads[i]->End(stream.Get(), &read), S_OK);
    EXPECT_EQ(read, 30000u);
    EXPECT_EQ(buffers[i] == plain.substr(100 + i * 30000, 30000), true) << "read " << i;
  }
}

TEST_P(PlayerStreamTest, SeekingEndAndWritesFollowTheByteStreamRules) {
  QWORD position = 0;
  EXPECT_EQ(stream->SetCurrentPosition(kPlainSize + 1), E_INVALIDARG);
  EXPECT_EQ(stream->Seek(msoBegin, 1000, 0, &position), S_OK);
  EXPECT_EQ(position, 1000u);
  EXPECT_EQ(stream->Seek(msoCurrent, -400, 0, &position), S_OK);
  EXPECT_EQ(position, 600u);
  EXPECT_EQ(stream->Seek(msoCurrent, -601, 0, &position), E_INVALIDARG);
  EXPECT_EQ(stream->Seek(msoBegin, static_cast<LONGLONG>(kPlainSize) + 1, 0, &position), E_INVALIDARG);
  BOOL end = TRUE;
  EXPECT_EQ(stream->IsEndOfStream(&end), S_OK);
  EXPECT_FALSE(end);
  EXPECT_EQ(stream->Seek(msoBegin, static_cast<LONGLONG>(kPlainSize), 0, &position), S_OK);
  EXPECT_EQ(stream->IsEndOfStream(&end), S_OK);
  EXPECT_TRUE(end);

  BYTE byte = 0;
  ULONG count = 0;
  EXPECT_EQ(stream->Write(&byte, 1, &count), E_ACCESSDENIED);
  EXPECT_EQ(stream->SetLength(5), E_ACCESSDENIED);
  EXPECT_EQ(stream->Close(), S_OK);
  EXPECT_EQ(stream->Read(&byte, 1, &count), MF_E_SHUTDOWN);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayerStreamTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "Format" + std::to_string(info.param); });

// A player's window on a thread of its own, which either runs its message loop or is busy
// (waits on something without handling messages, as a player opening synchronously would).
class CPlayerWindow {
 public:
  explicit CPlayerWindow(bool answers) : m_answers(answers) {
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, made] {
      m_window = CreateWindowExW(0, L"STATIC", L"player", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
      SetForegroundWindow(m_window);
      m_threadId = GetCurrentThreadId();
      SetEvent(made);
      if (!m_answers) {
        WaitForSingleObject(m_release, INFINITE);
      } else {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      }
      DestroyWindow(m_window);
    });
    WaitForSingleObject(made, INFINITE);
    CloseHandle(made);
  }
  ~CPlayerWindow() {
    SetEvent(m_release);
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    m_thread.join();
    CloseHandle(m_release);
  }
  HWND Handle() const { return m_window; }

 private:
  bool m_answers;
  HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND m_window = nullptr;
  DWORD m_threadId = 0;
  std::thread m_thread;
};

TEST_F(PlayerOpenTest, TheDialogIsOwnedByThePlayersWindowWhenItAnswers) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "player's window answers" : "player's window is busy");
    CPlayerWindow player(answers);
    ASSERT_TRUE(player.Handle());
    // The plug-in takes the foreground window as the player's: without it, a missing owner
    // would be this test's fault, not the plug-in's.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return GetForegroundWindow() == player.Handle(); }))
        << "awaited the player's window as the foreground window; it is " << GetForegroundWindow();
    ComPtr<IUnknown> object;
    HRESULT result = OpenDriven(
        [&](HWND dialog) {
          EXPECT_EQ(GetWindow(dialog, GW_OWNER), answers ? player.Handle() : nullptr);
          if (answers) {
            EXPECT_FALSE(IsWindowEnabled(player.Handle()));  // modal over the player
          }
          Answer(dialog, kPassword);
        },
        &object);
    EXPECT_EQ(result, S_OK);
    if (answers) {
      EXPECT_TRUE(gui_test::WaitUntil([&] { return IsWindowEnabled(player.Handle()) != FALSE; }));
    }
  }
}

// A player opens the file it plays more than once; while it still holds the first stream, the
// second open reads through it without asking. Once every stream is gone, the key is too.
TEST_F(PlayerOpenTest, ASecondOpenWhileTheFirstIsHeldDoesNotAskAgain) {
  ComPtr<IUnknown> first;
  ASSERT_EQ(OpenDriven([](HWND dialog) { Answer(dialog, kPassword); }, &first), S_OK);
  ComPtr<IUnknown> second;
  std::atomic<bool> opening{true};
  std::atomic<int> dialogs{0};
  std::thread watcher([&] {
    for (; opening; Sleep(10)) {
      if (HWND dialog = FindPluginDialog()) {
        ++dialogs;
        gui_test::Click(dialog, IDCANCEL);
        gui_test::WaitGone(dialog);
      }
    }
  });
  HRESULT result = OpenByUrl(containerPath, &second);
  opening = false;
  watcher.join();
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(dialogs, 0);
  IMFByteStream* stream = CStandInSource::From(second.Get())->stream.Get();
  std::string buffer(1000, '\0');
  ULONG read = 0;
  ASSERT_EQ(stream->SetCurrentPosition(12345), S_OK);
  ASSERT_EQ(stream->Read(reinterpret_cast<BYTE*>(&buffer[0]), 1000, &read), S_OK);
  EXPECT_EQ(buffer == plain.substr(12345, 1000), true);

  first.Reset();
  second.Reset();
  ComPtr<IUnknown> third;
  EXPECT_EQ(OpenDriven([](HWND dialog) { gui_test::Click(dialog, IDCANCEL); }, &third),
            HRESULT_FROM_WIN32(ERROR_CANCELLED));
  EXPECT_EQ(plugin.WaitUntilUnloadable(), S_OK);
}

// No media handler for the stored file's type: the open fails after the password, and nothing
// keeps the container open (it can be re-keyed at once).
TEST_F(PlayerOpenTest, AStoredTypeWithoutHandlerFailsTheOpenAndLeavesTheContainerFree) {
  const std::u16string path = folder.File(u"notes.zelvortest.zlv");
  ASSERT_TRUE(test_support::MakeContainer(path, u"notes.zelvortest", plain, kPassword));
  containerPath = path;
  ComPtr<IUnknown> object;
  EXPECT_TRUE(FAILED(OpenDriven([](HWND dialog) { Answer(dialog, kPassword); }, &object)));
  EXPECT_EQ(StandInRequests(), 0);
  CEncryptFile container;
  EXPECT_TRUE(gui_test::WaitUntil([&] { return container.Open(path.c_str()) != 0; }));
  EXPECT_TRUE(container.ChangePassword(kPassword, u"new"));
}

TEST_F(PlayerOpenTest, CancelInTheDialogFailsTheOpenCleanly) {
  ComPtr<IUnknown> object;
  HRESULT result = OpenDriven([](HWND dialog) { gui_test::Click(dialog, IDCANCEL); }, &object);
  EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_CANCELLED));
  EXPECT_FALSE(object);
  EXPECT_EQ(StandInRequests(), 0);
  EXPECT_EQ(plugin.WaitUntilUnloadable(), S_OK);
}

// A container the reader refuses, one it cannot unlock, and one that is no container at all.
TEST_F(PlayerOpenTest, DamagedContainersAreRefusedBeforeAnyDialog) {
  struct Damage {
    const char* what;
    std::function<void(std::string*)> apply;
  };
  const Damage damages[] = {
      {"magic", [](std::string* bytes) { (*bytes)[0] = 'Z'; }},
      {"overhead disagrees with the name length", [](std::string* bytes) { (*bytes)[4] += 1; }},
      {"unknown flag", [](std::string* bytes) { (*bytes)[11] |= 0x08; }},
      {"shorter than its header and trailer", [](std::string* bytes) { bytes->resize(40); }},
      {"key size 32 (only 16 key bytes are stored)", [](std::string* bytes) { (*bytes)[9] = 32; }},
      {"no check value", [](std::string* bytes) {
         (*bytes)[11] = 0x05;
         (*bytes)[4] -= 16;
         bytes->resize(bytes->size() - 16);
       }},
      {"empty file", [](std::string* bytes) { bytes->clear(); }},
  };
  const std::string good = test_support::ReadBytes(containerPath);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::string bytes = good;
    damage.apply(&bytes);
    std::u16string path = folder.File(u"damaged.avi.zlv");
    ASSERT_TRUE(test_support::WriteBytes(path, bytes));
    // Any dialog that shows is noted and cancelled, so that a failure cannot hang the test.
    std::atomic<bool> opening{true};
    std::atomic<int> dialogs{0};
    std::thread watcher([&] {
      while (opening) {
        if (HWND dialog = FindPluginDialog()) {
          ++dialogs;
          gui_test::Click(dialog, IDCANCEL);
          gui_test::WaitGone(dialog);
        }
        Sleep(10);
      }
    });
    ComPtr<IUnknown> object;
    HRESULT result = OpenByUrl(path, &object);
    opening = false;
    watcher.join();
    EXPECT_TRUE(FAILED(result));
    EXPECT_NE(result, HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(dialogs, 0);
  }
  EXPECT_EQ(StandInRequests(), 0);
  EXPECT_EQ(plugin.WaitUntilUnloadable(), S_OK);
}

// A player that gives up on an open while the dialog waits: the handler, asked directly, closes
// the dialog and ends the request as cancelled.
TEST_F(PlayerOpenTest, CancelObjectCreationClosesTheDialogAndEndsTheRequest) {
  ComPtr<IMFByteStream> container;
  ASSERT_EQ(MFCreateFile(MF_ACCESSMODE_READ, MF_OPENMODE_FAIL_IF_NOT_EXIST, MF_FILEFLAGS_NONE,
                         reinterpret_cast<const wchar_t*>(containerPath.c_str()), &container),
            S_OK);
  ComPtr<IMFByteStreamHandler> handler;
  ASSERT_EQ(CoCreateInstance(CLSID_ZlvByteStreamHandler, nullptr, CLSCTX_INPROC_SERVER,
                             __uuidof(IMFByteStreamHandler), reinterpret_cast<void**>(handler.GetAddressOf())),
            S_OK);
  ComPtr<CRequestDone> done(new CRequestDone());
  ComPtr<IUnknown> cookie;
  ASSERT_EQ(handler->BeginCreateObject(container.Get(), reinterpret_cast<const wchar_t*>(containerPath.c_str()),
                                       MF_RESOLUTION_MEDIASOURCE, nullptr, &cookie, done.Get(), nullptr),
            S_OK);
  ASSERT_TRUE(cookie);
  HWND dialog = WaitForPluginDialog(gui_test::kWaitMs);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(handler->CancelObjectCreation(cookie.Get()), S_OK);
  EXPECT_TRUE(gui_test::WaitGone(dialog));
  ComPtr<IMFAsyncResult> result = done->Wait();
  ASSERT_TRUE(result);
  MF_OBJECT_TYPE type = MF_OBJECT_MEDIASOURCE;
  ComPtr<IUnknown> object;
  EXPECT_EQ(handler->EndCreateObject(result.Get(), &type, &object), MF_E_OPERATION_CANCELLED);
  EXPECT_EQ(type, MF_OBJECT_INVALID);
  EXPECT_FALSE(object);
  EXPECT_EQ(handler->CancelObjectCreation(nullptr), E_INVALIDARG);

  result.Reset();
  done.Reset();
  cookie.Reset();
  handler.Reset();
  EXPECT_EQ(plugin.WaitUntilUnloadable(), S_OK);
}

}  // namespace
