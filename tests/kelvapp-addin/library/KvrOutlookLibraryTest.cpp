// The add-in library as a binary: what it exports, and its class factory and unload answer as the
// mail host meets them through the entry points; and its windows when the host unloads it.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mailhost/AddIn.h"
#include "mailhost/MailHost.h"
#include "olk/ClassFactory.h"
#include "olk/Office.h"
#include "platform/DynamicLibrary.h"
#include "platform/Registry.h"
#include "support/BuildStamp.h"
#include "support/ChildProcess.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using namespace olk;
using ::testing::HasSubstr;

constexpr CLSID kKvrAddIn = MakeGuid("{D514D0C5-88EE-4835-A411-12AD2CC46FD7}");
constexpr IID kIKvrAddIn = MakeGuid("{556214C0-152C-4D9E-9451-207FF145A9D9}");

// The library installed in a temporary install folder, as the mail host finds it. A copy, not a
// link: a library stays mapped once loaded, and the loader would hand a test the file another
// test loaded from its own folder, which is gone by then.
class KvrOutlookLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureQtApplication<QApplication>();
        fs::create_directories(root / "Kelvara/x64");
        fs::copy_file(KVR_OUTLOOK_LIBRARY, library);
    }

    // The library loaded from there with its class factory and unload entry points.
    struct Loaded {
        std::unique_ptr<platform::DynamicLibrary> library;
        DllGetClassObjectFunction* getClassObject = nullptr;
        DllCanUnloadNowFunction* canUnloadNow = nullptr;
    };
    Loaded Load()
    {
        std::string error;
        Loaded loaded{platform::DynamicLibrary::Load(library.string(), error)};
        EXPECT_TRUE(loaded.library) << error;
        if (!loaded.library) return loaded;
        loaded.getClassObject = loaded.library->Export<DllGetClassObjectFunction>(kDllGetClassObject);
        loaded.canUnloadNow = loaded.library->Export<DllCanUnloadNowFunction>(kDllCanUnloadNow);
        EXPECT_TRUE(loaded.getClassObject && loaded.canUnloadNow);
        return loaded;
    }

    test::TempRoot root;
    const fs::path library = root / "Kelvara/x64/KvrOutlook64.so";
};

// Every symbol another module could bind to: global ones (an upper-case type letter).
TEST_F(KvrOutlookLibraryTest, ExportsTheFourEntryPointsAndNothingElse)
{
    const fs::path listing = root / "nm.txt";
    test::ChildProcess nm({"nm", "-D", "--defined-only", KVR_OUTLOOK_LIBRARY}, listing.string());
    ASSERT_EQ(nm.wait(), 0);
    std::set<std::string> names;
    std::istringstream lines(test::ReadFile(listing));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        if (!type.empty() && std::isupper(static_cast<unsigned char>(type[0]))) names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"}));
}

// Its update check compares the releases with this time, as the chart program's does.
TEST_F(KvrOutlookLibraryTest, RecordsWhenItWasBuilt)
{
    test::ExpectBuildTimeRecorded(KVR_OUTLOOK_LIBRARY);
}

// The factory for its class and no other, and the library stays loaded while one of its objects or
// a server lock lives.
TEST_F(KvrOutlookLibraryTest, ClassFactoryAndUnloading)
{
    const Loaded loaded = Load();
    ASSERT_TRUE(loaded.getClassObject && loaded.canUnloadNow);
    auto* getClassObject = loaded.getClassObject;
    auto* canUnloadNow = loaded.canUnloadNow;

    struct Case {
        CLSID clsid;
        IID iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {kKvrAddIn, IClassFactory::Iid, S_OK},
        {kKvrAddIn, IUnknown::Iid, S_OK},
        {kKvrAddIn, IDTExtensibility2::Iid, E_NOINTERFACE},
        {MakeGuid("{5B86C45E-F161-4E8D-9360-2A9A8E89FC73}"), IClassFactory::Iid, CLASS_E_CLASSNOTAVAILABLE},
        {GUID_NULL, IClassFactory::Iid, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GuidToString(c.clsid) + " " + GuidToString(c.iid));
        void* raw = nullptr;
        EXPECT_EQ(getClassObject(c.clsid, c.iid, &raw), c.expected);
        EXPECT_EQ(raw != nullptr, c.expected == S_OK);
        if (raw) static_cast<IUnknown*>(raw)->Release();
    }
    // Loading wrote the registration switch beside the library.
    EXPECT_EQ(test::ReadFile(root / "Kelvara/x64/KvrOutlook64.ini"), "[Config] \r\nPrivileges=User \r\n");

    void* raw = nullptr;
    ASSERT_EQ(getClassObject(kKvrAddIn, IClassFactory::Iid, &raw), S_OK);
    const auto factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
    EXPECT_EQ(canUnloadNow(), S_OK);

    raw = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::Iid, &raw), S_OK);
    auto object = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(raw));
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    for (const IID& iid : {kIKvrAddIn, IDTExtensibility2::Iid, IRibbonExtensibility::Iid, IRibbonCallbacks::Iid}) {
        void* other = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, &other), S_OK) << GuidToString(iid);
        ASSERT_TRUE(other);
        // One object: each interface leads back to the same IUnknown.
        void* identity = nullptr;
        static_cast<IUnknown*>(other)->QueryInterface(IUnknown::Iid, &identity);
        EXPECT_EQ(identity, object.get());
        static_cast<IUnknown*>(identity)->Release();
        static_cast<IUnknown*>(other)->Release();
    }
    void* none = nullptr;
    EXPECT_EQ(factory->CreateInstance(object.get(), IUnknown::Iid, &none), CLASS_E_NOAGGREGATION);

    ASSERT_EQ(factory->LockServer(true), S_OK);
    object.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    ASSERT_EQ(factory->LockServer(false), S_OK);
    EXPECT_EQ(canUnloadNow(), S_OK);
}

// Switched off and on again in one host process: the library is unloaded (its code stays mapped)
// and loaded anew, and its second start logs where the first did.
TEST_F(KvrOutlookLibraryTest, LoadedAgainInTheSameProcessLogsToTheSamePlace)
{
    const fs::path data = root / "home/.local/share/Quorvane";
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        const Loaded loaded = Load();
        ASSERT_TRUE(loaded.getClassObject && loaded.canUnloadNow);
        void* raw = nullptr;
        ASSERT_EQ(loaded.getClassObject(kKvrAddIn, IClassFactory::Iid, &raw), S_OK);
        const auto factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
        raw = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::Iid, &raw), S_OK);
        static_cast<IUnknown*>(raw)->Release();
        EXPECT_EQ(loaded.canUnloadNow(), S_OK);

        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator(data)) folders.push_back(entry.path().filename().string());
        EXPECT_EQ(folders, std::vector<std::string>{"Kelvara"});
        const std::string log = test::ReadFile(data / "Kelvara/logs/quorvane-kva.log");
        std::size_t starts = 0;
        for (auto at = log.find("KvrOutlook_IMPL - init - done"); at != std::string::npos;
             at = log.find("KvrOutlook_IMPL - init - done", at + 1))
            ++starts;
        EXPECT_EQ(starts, static_cast<std::size_t>(load));
    }
}

// The library registered for the user and loaded by a mail host in the test's own process, so
// that the test sees the add-in's windows.
class KvrOutlookInHostTest : public KvrOutlookLibraryTest {
protected:
    void SetUp() override
    {
        KvrOutlookLibraryTest::SetUp();
        // Where the library's registration writes.
        platform::SetRegistryFolder((root / "home/.config/kelvara/registry").string());
        Register(false);
    }

    // As kvr-mailhost register (or unregister) does from another process.
    void Register(bool unregister)
    {
        ASSERT_EQ(mailhost::RegisterLibrary(library.string(), unregister, [](const std::string&) {}, Errors()), S_OK)
            << errors;
    }

    mailhost::ErrorReport Errors()
    {
        return [this](const std::string& line) { errors += line + "\n"; };
    }

    std::unique_ptr<mailhost::MailHost> StartHost(const std::string& version)
    {
        auto host = std::make_unique<mailhost::MailHost>(mailhost::HostOptions{.Version = version},
                                                         [](const std::string&) {}, Errors());
        host->Start();
        return host;
    }

    static QPointer<QWidget> Window(const char* name)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == name) return window;
        }
        return nullptr;
    }

    std::string Log() { return test::ReadFile(root / "home/.local/share/Quorvane/Kelvara/logs/quorvane-kva.log"); }
    // The add-in's log since its units last started.
    std::string LogOfLastStart()
    {
        const std::string log = Log();
        const std::size_t start = log.rfind("KvrOutlook_IMPL - init - done");
        return start == std::string::npos ? std::string() : log.substr(start);
    }

    std::string errors;
};

// The update dialog has no owner and outlives the command that opened it. Switched off (here
// unregistered first, so that the host does not load it again), the add-in closes the dialog before
// its units end: nothing is left whose buttons reach what has ended.
TEST_F(KvrOutlookInHostTest, SwitchedOffItClosesItsUpdateDialogBeforeItsUnitsEnd)
{
    for (const char* version : {"12.0", "16.0"}) {  // the command in a command bar, then in the ribbon
        SCOPED_TRACE(version);
        if (std::string(version) != "12.0") Register(false);
        const auto host = StartHost(version);
        ASSERT_TRUE(host->Click("Check Web for Kelvara Updates"));
        const QPointer<QWidget> update = Window("updateForm");
        ASSERT_TRUE(update && update->isVisible());

        Register(true);
        host->ReloadAddIns();
        EXPECT_FALSE(update);
        EXPECT_THAT(host->CommandBarsText(), ::testing::Not(HasSubstr("Kelvara")));
        EXPECT_TRUE(host->Ribbons().empty());
        EXPECT_EQ(errors, "");
        const std::string log = LogOfLastStart();
        const std::size_t closed = log.find("Closing the add-in's window \"updateForm\"");
        ASSERT_NE(closed, std::string::npos);
        EXPECT_LT(closed, log.find("KvrOutlook_IMPL - finit"));
    }
}

// Asked while a modal window is open, the library stays in use: whatever waits for that window in
// a nested event loop may be its own code. The host asks again later, and then it goes, and its
// windows with it.
TEST_F(KvrOutlookInHostTest, WhileAModalWindowIsOpenTheLibraryStaysInUse)
{
    const auto host = StartHost("16.0");
    ASSERT_TRUE(host->Click("Check Web for Kelvara Updates"));
    const QPointer<QWidget> update = Window("updateForm");
    ASSERT_TRUE(update);
    Register(true);

    QMessageBox box(QMessageBox::Information, "kvr-mailhost", "a modal window");
    bool stayed = false;
    QTimer::singleShot(0, &box, [&] {
        host->ReloadAddIns();
        stayed = !update.isNull();
        box.done(0);
    });
    box.exec();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(update);
    const std::string log = LogOfLastStart();
    EXPECT_NE(log.find("a modal window is open: the library stays until it has closed"), std::string::npos);
    EXPECT_EQ(log.find("KvrOutlook_IMPL - finit"), std::string::npos);

    host->FreeUnusedLibraries();
    EXPECT_FALSE(update);
    EXPECT_NE(LogOfLastStart().find("KvrOutlook_IMPL - finit - done"), std::string::npos);
    EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace kelvara
