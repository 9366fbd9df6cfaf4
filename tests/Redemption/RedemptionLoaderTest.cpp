#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "CommonUtils/persistence/DataFileLocator.h"
#include "Redemption/RedemptionInterfaces.h"
#include "Redemption/RedemptionLoader.h"
#include "Redemption/RedemptionUtils.h"
#include "platform/OleException.h"
#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// Take "/opt/Kelvara/x64/KvrOutlook.so": the last folder is x64 in either case, so it is dropped,
// leaving "/opt/Kelvara". The 32-bit build is expected right there. For a library the 64-bit build
// is in "x64" below it, spelled in lower case even if the module's folder was "X64"; for a program
// it is in the base folder itself.
TEST(RedemptionLocationsTest, FollowTheModulesFolderWithoutItsX64Folder)
{
    struct Case {
        const char* module;
        const char* location64;
        const char* location32;
    };
    const Case cases[] = {
        // The chart program looks beside itself.
        {"/opt/Kelvara/kelvapp", "/opt/Kelvara/Redemption64.so", "/opt/Kelvara/Redemption.so"},
        // The add-in library in an "x64" folder finds the 64-bit build in that folder.
        {"/opt/Kelvara/x64/KvrOutlook.so", "/opt/Kelvara/x64/Redemption64.so", "/opt/Kelvara/Redemption.so"},
        {"/opt/Kelvara/X64/KvrOutlook.so", "/opt/Kelvara/x64/Redemption64.so", "/opt/Kelvara/Redemption.so"},
        // A library elsewhere still looks in an "x64" subfolder.
        {"/opt/Kelvara/KvrOutlook.so", "/opt/Kelvara/x64/Redemption64.so", "/opt/Kelvara/Redemption.so"},
        // A program in an "x64" folder looks in the folder above.
        {"/opt/Kelvara/x64/kelvapp", "/opt/Kelvara/Redemption64.so", "/opt/Kelvara/Redemption.so"},
        // Only a whole last folder named x64 counts.
        {"/opt/Kelvarax64/kelvapp", "/opt/Kelvarax64/Redemption64.so", "/opt/Kelvarax64/Redemption.so"},
        {"/opt/x64/Kelvara/kelvapp", "/opt/x64/Kelvara/Redemption64.so", "/opt/x64/Kelvara/Redemption.so"},
    };
    for (const auto& c : cases) {
        const TRedemptionLocations locations = RedemptionLocationsFor(c.module);
        EXPECT_EQ(locations.Location64Bit, c.location64) << c.module;
        EXPECT_EQ(locations.Location32Bit, c.location32) << c.module;
    }
}

class RedemptionLoaderTest : public test::TempEnvironmentTest {
protected:
    // Turns the outcome of a call into text, so one comparison covers a wrong message as well as a
    // missing exception, which shows up as "no error".
    static std::string Message(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }
    // Catches only the type asked for; another exception goes through and fails the test. 0 stands
    // for no exception.
    template <class E>
    static std::int32_t ErrorCode(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const E& e) {
            return e.ErrorCode();
        }
        return 0;
    }

    // gtest makes a new fixture for each test, so this loader has not created anything when a test
    // sets its location.
    TRedemptionLoader loader;
};

TEST_F(RedemptionLoaderTest, ALocationSetBeforeTheFirstCreationIsUsedAsSet)
{
    loader.SetDllLocation64Bit(KELVARA_REDEMPTION_LIBRARY);
    olk::ComPtr<olk::IUnknown> utils = loader.new_MAPIUtils();
    ASSERT_TRUE(utils);
    EXPECT_TRUE(utils.As<IMAPIUtils>());
    EXPECT_EQ(loader.DllLocation(), KELVARA_REDEMPTION_LIBRARY);
    // Setting the 64-bit location leaves the 32-bit one at its default, worked out from this
    // module's own path.
    EXPECT_EQ(loader.DllLocation32Bit(), RedemptionLocationsFor(GetModuleLongName()).Location32Bit);
    EXPECT_TRUE(loader.new_SafeMailItem().As<ISafeMailItem>());
}

TEST_F(RedemptionLoaderTest, AMissingLibraryGivesTheSystemsTextAndIsTriedAgainNextTime)
{
    const std::string path = (root() / "app" / "Redemption64.so").string();
    loader.SetDllLocation64Bit(path);
    const std::string message = Message([&] { loader.new_MAPIUtils(); });
    EXPECT_EQ(message.rfind("Could not load \"" + path + "\": ", 0), 0u) << message;
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;

    fs::create_directories(root() / "app");
    // The library now appears at the very path that failed, and the same loader object is asked
    // again; the second attempt succeeds only because the first failure was not kept.
    fs::copy_file(KELVARA_REDEMPTION_LIBRARY, path);
    EXPECT_TRUE(loader.new_MAPIUtils());
}

TEST_F(RedemptionLoaderTest, EachRefusalHasItsOwnText)
{
    struct Case {
        const char* library;
        // Holds a pointer to a member function, which std::function calls with the loader as its
        // first argument, so each row can name the creation to try.
        std::function<olk::ComPtr<olk::IUnknown>(TRedemptionLoader&)> create;
        const char* message;
    };
    const Case cases[] = {
        {KELVARA_NO_EXPORT_LIBRARY, &TRedemptionLoader::new_MAPIUtils,
         "The dll does not export the 'DllGetClassObject' function"},
        // The stand-in serves two classes only.
        {KELVARA_REDEMPTION_LIBRARY, &TRedemptionLoader::new_RDOSession,
         "DllGetClassObject returned 0x80040111"},
        {KELVARA_REFUSING_LIBRARY, &TRedemptionLoader::new_SafeMailItem,
         "IClassFactory.CreateInstance returned CO_E_WRONGOSFORAPP.\r\n"
         "Make sure the bitness of your application and the MAPI system/Outlook match"},
        {KELVARA_REFUSING_LIBRARY, &TRedemptionLoader::new_MAPIUtils,
         "IClassFactory.CreateInstance returned 0x80070005"},
        {KELVARA_REFUSING_LIBRARY, &TRedemptionLoader::new_SafeContactItem, "Interface not supported"},
    };
    for (const auto& c : cases) {
        // A new loader for each row, so that its location is set before its first creation and
        // nothing loaded for an earlier row is reused.
        TRedemptionLoader fresh;
        fresh.SetDllLocation64Bit(c.library);
        EXPECT_EQ(Message([&] { c.create(fresh); }), c.message) << c.library;
    }

    TRedemptionLoader wrongBitness;
    wrongBitness.SetDllLocation64Bit(KELVARA_REFUSING_LIBRARY);
    // The message above names this refusal in words; the exception must carry the matching code
    // too, for callers that test for it.
    EXPECT_EQ(ErrorCode<EOleSysError>([&] { wrongBitness.new_SafeMailItem(); }), olk::CO_E_WRONGOSFORAPP);
}

TEST_F(RedemptionLoaderTest, TwoThreadsCreatingAtOnceShareOneLoad)
{
    loader.SetDllLocation64Bit(KELVARA_REDEMPTION_LIBRARY);
    olk::ComPtr<olk::IUnknown> first, second;
    std::string firstError, secondError;
    // Both threads ask at the same moment, so that both find the library not loaded yet.
    std::latch start(2);
    // An exception leaving a thread's function would end the whole program, so it is kept as text
    // and compared after the threads are joined.
    const auto create = [&](olk::ComPtr<olk::IUnknown>& object, std::string& error) {
        start.arrive_and_wait();
        try {
            object = loader.new_MAPIUtils();
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    // std::thread copies its arguments; std::ref makes the threads write to the variables checked
    // below.
    std::thread a(create, std::ref(first), std::ref(firstError));
    std::thread b(create, std::ref(second), std::ref(secondError));
    a.join();
    b.join();
    EXPECT_EQ(firstError, "");
    EXPECT_EQ(secondError, "");
    ASSERT_TRUE(first && second);
    // The library is shared, the objects are not: each creation gives one of its own.
    EXPECT_NE(first.get(), second.get());
    // Both objects' code lies in the one loaded copy of the library.
    Dl_info a1{}, b1{};
    // A COM object starts with the pointer to its function table. Reading that gives an address
    // inside the library, from which dladdr tells the file and the base address it was loaded at.
    // Equal bases mean one copy.
    ASSERT_TRUE(::dladdr(*reinterpret_cast<void**>(first.get()), &a1));
    ASSERT_TRUE(::dladdr(*reinterpret_cast<void**>(second.get()), &b1));
    EXPECT_EQ(a1.dli_fbase, b1.dli_fbase);
    EXPECT_STREQ(fs::path(a1.dli_fname).filename().c_str(), "Redemption64.so");
}

TEST_F(RedemptionLoaderTest, CreationsAreFoundByTheEnumerationsNames)
{
    EXPECT_EQ(RedemptionObjectName(roSafeMailItem), "roSafeMailItem");
    for (int o = roRDOSession; o <= roAttachment; ++o) {
        const std::string name = RedemptionObjectName(static_cast<TRedemptionObject>(o));
        // Dropping the two letters "ro" turns "roSafeMailItem" into "new_SafeMailItem". A new
        // enumeration value between the two ends therefore needs an operation named the same way.
        EXPECT_TRUE(TRedemptionLoader::FindOperation("new_" + name.substr(2))) << name;
    }
    EXPECT_FALSE(TRedemptionLoader::FindOperation("new_Nothing"));
}

// The chart program and the add-in library, copied into folders of the test's making, each find
// the automation library by their own place.
TEST_F(RedemptionLoaderTest, AProgramLoadsTheLibraryBesideItself)
{
    fs::create_directories(root() / "Apps" / "Kelvara");
    // canonical() needs an existing folder, so it follows the creation. It resolves symbolic
    // links, so that the expected paths match those the program finds for itself.
    const fs::path app = fs::canonical(root() / "Apps" / "Kelvara");
    fs::copy_file(KELVARA_PROBE_PROGRAM, app / "kelvapp");
    fs::copy_file(KELVARA_REDEMPTION_LIBRARY, app / "Redemption64.so");
    const fs::path report = root() / "report.txt";
    test::ChildProcess program({(app / "kelvapp").string(), report.string()});
    // The program writes its findings to the report, which is shown if it ends with anything but
    // 0.
    EXPECT_EQ(program.wait(), 0) << test::ReadFile(report);
    const auto lines = test::ReadLines(report);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], (app / "Redemption64.so").string() + "|" + (app / "Redemption.so").string());
}

TEST_F(RedemptionLoaderTest, ALibraryInAnX64FolderLoadsTheLibraryInThatFolder)
{
    fs::create_directories(root() / "Apps" / "Kelvara" / "x64");
    const fs::path app = fs::canonical(root() / "Apps" / "Kelvara");
    fs::copy_file(KELVARA_PROBE_LIBRARY, app / "x64" / "KvrOutlook.so");
    fs::copy_file(KELVARA_REDEMPTION_LIBRARY, app / "x64" / "Redemption64.so");
    void* module = ::dlopen((app / "x64" / "KvrOutlook.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << ::dlerror();
    using Probe = int(char*, char*, std::size_t);
    // dlsym gives an untyped pointer, so the signature here has to be kept equal to the probe's by
    // hand.
    auto* probe = reinterpret_cast<Probe*>(::dlsym(module, "RedemptionProbe"));
    ASSERT_TRUE(probe);
    // The probe is told one size for both buffers, so they have to be equally long.
    char locations[4096], error[4096];
    EXPECT_EQ(probe(locations, error, sizeof locations), 0) << error;
    // The module sits in x64, so the 64-bit build is found beside it and the 32-bit one is
    // expected a folder higher.
    EXPECT_EQ(std::string(locations),
              (app / "x64" / "Redemption64.so").string() + "|" + (app / "Redemption.so").string());
    ::dlclose(module);
}

}  // namespace
}  // namespace kelvara
