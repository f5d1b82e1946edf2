// ZelvorExtension.dll as a COM server: the class factory's rules, the module's lifetime,
// aggregation, the class's interfaces and type library, and registration through regsvr32.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include "tests/shellext/extension_keys.h"
#include "tests/shellext/win32/extension_client.h"
#include "tests/shellext/win32/registry_lines.h"
#include "tests/win32/regsvr32_run.h"

namespace {

using extension_test::CExtensionClient;
using extension_test::ClassesKeyExists;
using extension_test::kInterfaceKey;
using extension_test::kTypeLibraryKey;
using extension_test::Utf8;
using gui_test::RunRegsvr32;

// The ids are spelled out here rather than taken from the DLL's own headers, so a changed id fails
// these tests. kInterface and kLibrary must stay equal to the text forms in registry_lines.cpp's
// kInterfaceKey and kTypeLibraryKey.
const CLSID kClass = {0x1D844D3C, 0x5998, 0x4705, {0x85, 0xD4, 0xB5, 0xDE, 0xD2, 0xAA, 0xDE, 0xA5}};
const IID kInterface = {0x3BB80B10, 0x687C, 0x4AB7, {0x8F, 0xA2, 0xDE, 0x0A, 0x06, 0x4A, 0xFF, 0x06}};
const GUID kLibrary = {0xE6A7AAC2, 0x90B8, 0x4739, {0x8C, 0x70, 0x34, 0x86, 0xD7, 0xDB, 0x62, 0x9B}};

// googletest builds a new fixture for each test, so the client is constructed before SetUp and
// destroyed after TearDown. A test must release its interface pointers itself: the CanUnloadNow
// checks count on it.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    // A fatal failure here skips the test body, but TearDown still runs and balances CoInitialize.
    ASSERT_TRUE(client.Loaded());
  }
  void TearDown() override { CoUninitialize(); }

  // The caller owns the returned reference and must release it, since a held factory keeps
  // CanUnloadNow at S_FALSE.
  IClassFactory* Factory() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(client.GetClassObject(kClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
  }

  CExtensionClient client;
};

// An outer object that counts what the inner object forwards to it.
class COuter : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** object) override {
    // Refusing each interface while counting the call lets a test tell a forwarded query from one
    // the inner object answered itself.
    ++queries;
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  // Reaching zero deletes nothing, because the tests keep the outer object on the stack; the count
  // is only there to be read.
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  int queries = 0;
  ULONG references = 1;
};

TEST_F(ServerTest, DllCanUnloadNowWhileNothingIsHeld) {
  EXPECT_EQ(client.CanUnloadNow(), S_OK);
  IClassFactory* factory = Factory();
  EXPECT_EQ(client.CanUnloadNow(), S_FALSE);  // a caller's reference on the factory
  IUnknown* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  // With the factory released first, the object alone must account for the next S_FALSE.
  factory->Release();
  EXPECT_EQ(client.CanUnloadNow(), S_FALSE);  // the object
  object->Release();
  EXPECT_EQ(client.CanUnloadNow(), S_OK);

  factory = Factory();
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // The lock has to outlast the pointer it was set through, so no reference is left when the
  // module is asked again.
  factory->Release();
  EXPECT_EQ(client.CanUnloadNow(), S_FALSE);  // the server lock
  // The unlock goes through a newly requested pointer, which works only if the lock count belongs
  // to the module and not to one caller's reference.
  factory = Factory();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  EXPECT_EQ(client.CanUnloadNow(), S_OK);
}

TEST_F(ServerTest, ClassFactoryRules) {
  // A non-null start value makes the later null check prove that the failing call cleared the
  // output.
  void* object = reinterpret_cast<void*>(1);
  // IID_IUnknown serves as a class id that the DLL does not offer.
  EXPECT_EQ(client.GetClassObject(IID_IUnknown, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);

  IClassFactory* factory = Factory();
  COuter outer;
  object = reinterpret_cast<void*>(1);
  // COM lets an aggregating caller ask only for IUnknown at creation, because the outer object
  // needs the inner one's own IUnknown to control its lifetime.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IContextMenu, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPersist, &object), E_NOINTERFACE);
  factory->Release();
  EXPECT_EQ(client.CanUnloadNow(), S_OK);  // the object made for the refused query is gone
}

TEST_F(ServerTest, AnAggregatedObjectForwardsToItsOuterObject) {
  IClassFactory* factory = Factory();
  COuter outer;
  IUnknown* inner = nullptr;
  // This pointer is the inner object's own IUnknown, the one interface that does not forward to
  // the outer object.
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  factory->Release();
  IContextMenu* menu = nullptr;
  // The inner object finds the interface itself, so outer.queries stays 0, yet the reference on
  // the returned pointer is counted by the outer object: 1 becomes 2.
  ASSERT_EQ(inner->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
  EXPECT_EQ(outer.references, 2u);  // the reference went to the outer object
  void* other = nullptr;
  // The same kind of query through menu is forwarded, and the outer object's refusal comes back as
  // the result.
  EXPECT_EQ(menu->QueryInterface(IID_IPersist, &other), E_NOINTERFACE);
  EXPECT_EQ(outer.queries, 1);
  // This takes the outer count from 2 back to 1 and leaves the inner object alive, since its own
  // reference is still held through inner.
  menu->Release();
  EXPECT_EQ(outer.references, 1u);
  EXPECT_EQ(client.CanUnloadNow(), S_FALSE);
  inner->Release();
  EXPECT_EQ(client.CanUnloadNow(), S_OK);
}

TEST_F(ServerTest, InterfacesAndErrorInfo) {
  IUnknown* object = nullptr;
  ASSERT_EQ(client.CreateHandler(IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  IDispatch* dispatch = nullptr;
  IDispatch* dual = nullptr;
  ISupportErrorInfo* errorInfo = nullptr;
  IShellExtInit* init = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  ASSERT_EQ(object->QueryInterface(kInterface, reinterpret_cast<void**>(&dual)), S_OK);
  ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errorInfo)), S_OK);
  ASSERT_EQ(object->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
  // A dual interface derives from IDispatch, so one pointer is expected to serve both queries.
  EXPECT_EQ(dispatch, dual);
  IUnknown* identity = nullptr;
  // COM identity: asking any interface of an object for IUnknown must give the same pointer, which
  // is how clients compare objects.
  init->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  EXPECT_EQ(identity, object);
  identity->Release();

  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(kInterface), S_OK);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IContextMenu), S_FALSE);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

  UINT count = 0;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* typeInfo = nullptr;
  ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &typeInfo), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(typeInfo->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, kInterface));
  EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
  // The seven are IUnknown's three methods plus IDispatch's four, so a method added to the
  // interface changes this count.
  EXPECT_EQ(attributes->cFuncs, 7);  // IDispatch's own methods and nothing more
  typeInfo->ReleaseTypeAttr(attributes);
  typeInfo->Release();
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"Nothing");
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);

  // Five references were taken on the one object, and all must go before the module can report
  // itself free.
  for (IUnknown* held : {static_cast<IUnknown*>(dispatch), static_cast<IUnknown*>(dual),
                         static_cast<IUnknown*>(errorInfo), static_cast<IUnknown*>(init), object})
    held->Release();
  EXPECT_EQ(client.CanUnloadNow(), S_OK);
}

// Gives "name / help" for one type, or for the library itself when index is -1. The caller of
// GetDocumentation owns both strings, hence the two frees.
std::string Documentation(ITypeLib* library, int index) {
  BSTR name = nullptr, help = nullptr;
  library->GetDocumentation(index, &name, &help, nullptr, nullptr);
  std::string text = Utf8(reinterpret_cast<char16_t*>(name)) + " / " + Utf8(reinterpret_cast<char16_t*>(help));
  SysFreeString(name);
  SysFreeString(help);
  return text;
}

TEST_F(ServerTest, TypeLibrary) {
  ITypeLib* library = nullptr;
  // REGKIND_NONE loads the library from the DLL without registering it, so this test writes no
  // registry keys.
  ASSERT_EQ(LoadTypeLibEx(reinterpret_cast<const wchar_t*>(client.DllPath().c_str()), REGKIND_NONE, &library), S_OK);
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, kLibrary));
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  library->ReleaseTLibAttr(attributes);
  EXPECT_EQ(Documentation(library, -1), "ZELVOREXTENSIONLib / ZelvorExtension 1.0 Type Library");

  ITypeInfo* coclass = nullptr;
  ASSERT_EQ(library->GetTypeInfoOfGuid(kClass, &coclass), S_OK);
  TYPEATTR* classAttributes = nullptr;
  coclass->GetTypeAttr(&classAttributes);
  EXPECT_EQ(classAttributes->typekind, TKIND_COCLASS);
  EXPECT_TRUE(classAttributes->wTypeFlags & TYPEFLAG_FCANCREATE);
  coclass->ReleaseTypeAttr(classAttributes);
  INT implFlags = 0;
  HREFTYPE reference = 0;
  ITypeInfo* implemented = nullptr;
  // Index 0 is the first interface the class lists; it must be flagged as the default one.
  ASSERT_EQ(coclass->GetImplTypeFlags(0, &implFlags), S_OK);
  EXPECT_TRUE(implFlags & IMPLTYPEFLAG_FDEFAULT);
  // The class's type info gives only a reference handle, which GetRefTypeInfo turns into the
  // interface's own description.
  coclass->GetRefTypeOfImplType(0, &reference);
  ASSERT_EQ(coclass->GetRefTypeInfo(reference, &implemented), S_OK);
  TYPEATTR* interfaceAttributes = nullptr;
  implemented->GetTypeAttr(&interfaceAttributes);
  EXPECT_TRUE(IsEqualGUID(interfaceAttributes->guid, kInterface));
  implemented->ReleaseTypeAttr(interfaceAttributes);
  implemented->Release();
  coclass->Release();

  // Comparing sets ignores the order of types in the library but still fails on an extra or
  // missing one.
  std::set<std::string> documented;
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) documented.insert(Documentation(library, i));
  EXPECT_EQ(documented, (std::set<std::string>{"IZelvorExtension / IZelvorExtension Interface",
                                               "ZelvorExtension / ZelvorExtension Class"}));
  library->Release();
}

// --- Registration through regsvr32 ---

TEST_F(ServerTest, Regsvr32RegistersOnceAndUnregistersAllButTheSharedKeys) {
  // The quotes keep a path with spaces together as one argument.
  std::u16string quoted = u"\"" + client.DllPath() + u"\"";
  ASSERT_EQ(RunRegsvr32(u"/s " + quoted), 0);
  // Registering again over existing keys must succeed and leave the same keys as a single run.
  ASSERT_EQ(RunRegsvr32(u"/s " + quoted), 0);
  EXPECT_EQ(extension_test::ExtensionKeys(), extension_keys::RegisteredKeys(Utf8(client.DllPath())));
  EXPECT_TRUE(ClassesKeyExists(kTypeLibraryKey));
  EXPECT_TRUE(ClassesKeyExists(kInterfaceKey));

  ASSERT_EQ(RunRegsvr32(u"/u /s " + quoted), 0);
  // What remains is compared as a whole set, so both a leftover key and a shared key removed by
  // mistake fail the test.
  EXPECT_EQ(extension_test::ExtensionKeys(), extension_keys::KeptKeys());
  EXPECT_FALSE(ClassesKeyExists(kTypeLibraryKey));
  EXPECT_FALSE(ClassesKeyExists(kInterfaceKey));
  // What the main program's uninstall would remove; the test leaves the prefix as it found it.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Zelvor");
}

}  // namespace
