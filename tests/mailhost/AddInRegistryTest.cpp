/*
 * Fills a user hive through the registry API and a machine hive as registry file text, then checks
 * which add-ins FindRegisteredAddIns returns and in what order. The lookup joins three keys: the
 * add-in's entry with its load behaviour, the ProgID's class id and the class's library path.
 * Results are compared by position, so a change in sorting fails here too.
 */
#include "mailhost/AddInRegistry.h"

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "support/TempEnvironment.h"

namespace kelvara::mailhost {
namespace {

class AddInRegistryTest : public test::TempEnvironmentTest {
protected:
    // The user's registration, as a registration tool writes it; an empty class id or library
    // leaves that part to the machine.
    void RegisterForUser(const std::string& progId, int loadBehavior, const std::string& classId, const std::string& library)
    {
        platform::TRegistry registry;
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        // A failed ASSERT leaves only this helper; the calling test goes on with a half-written
        // registration.
        ASSERT_TRUE(registry.OpenKey(std::string(kOutlookAddInsKey) + "\\" + progId, true));
        registry.WriteInteger("LoadBehavior", loadBehavior);
        if (classId.empty()) return;
        // The leading backslash takes the path from the root of the hive, not from the add-in key
        // opened above.
        ASSERT_TRUE(registry.OpenKey("\\Software\\Classes\\" + progId + "\\CLSID", true));
        registry.WriteString("", classId);
        if (library.empty()) return;
        ASSERT_TRUE(registry.OpenKey("\\Software\\Classes\\CLSID\\" + classId + "\\InprocServer32", true));
        registry.WriteString("", library);
    }

    // The machine's hive is read only to the programs: an administrator's installer wrote it.
    static std::string MachineAddIn(const std::string& progId, int loadBehavior, const std::string& classId,
                                    const std::string& library)
    {
        // The number is appended to seven zeros, so only 0 to 9 give a full eight-digit dword: 3
        // becomes dword:00000003. The text has no file header, which lets several add-ins follow
        // one header.
        return "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Office\\Outlook\\AddIns\\" + progId + "]\n" +
               "\"LoadBehavior\"=dword:0000000" + std::to_string(loadBehavior) + "\n\n" +
               "[HKEY_LOCAL_MACHINE\\Software\\Classes\\" + progId + "\\CLSID]\n@=\"" + classId + "\"\n\n" +
               "[HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\" + classId + "\\InprocServer32]\n@=\"" + library + "\"\n\n";
    }
};

TEST_F(AddInRegistryTest, TheUsersAddInsComeFirstThenTheMachinesThatLoadAtStartup)
{
    constexpr char userClass[] = "{11111111-0000-0000-0000-000000000001}";
    constexpr char machineClass[] = "{22222222-0000-0000-0000-000000000002}";
    constexpr char sharedClass[] = "{33333333-0000-0000-0000-000000000003}";
    root().writeFile("registry/HKEY_LOCAL_MACHINE.reg",
                     "Windows Registry Editor Version 5.00\n\n" +
                         MachineAddIn("Corp.Machine", 3, machineClass, "/opt/corp/Machine.so") +
                         MachineAddIn("Corp.Disabled", 2, "{55555555-0000-0000-0000-000000000005}", "/opt/corp/Disabled.so") +
                         // Registered by the machine too: the user's entry is the one loaded.
                         MachineAddIn("Kvr.Shared", 3, sharedClass, "/opt/corp/Shared.so"));
    RegisterForUser("Kvr.User", 3, userClass, "/home/user/User.so");
    // Differs from the machine's Kvr.Shared only in case; ProgIDs are matched without regard to
    // it, so the add-in is listed once.
    RegisterForUser("kvr.shared", 3, sharedClass, "/home/user/Shared.so");
    // Class and library are the same as Kvr.User's, so only the load behaviour 0 can keep it out.
    RegisterForUser("Kvr.Off", 0, userClass, "/home/user/User.so");
    // A user's add-in whose class the machine's installer registered.
    RegisterForUser("Kvr.ClassOfMachine", 3, machineClass, "");

    struct Expected {
        const char* progId;
        const char* hive;
        const char* classId;
        const char* library;
    };
    // The user's entries come sorted without regard to case, not in the order written: plain byte
    // order would put kvr.shared after Kvr.User. The machine's class appears twice, since entries
    // are merged by ProgID and not by class.
    const Expected expected[] = {
        {"Kvr.ClassOfMachine", "HKEY_CURRENT_USER", machineClass, "/opt/corp/Machine.so"},
        {"kvr.shared", "HKEY_CURRENT_USER", sharedClass, "/home/user/Shared.so"},
        {"Kvr.User", "HKEY_CURRENT_USER", userClass, "/home/user/User.so"},
        {"Corp.Machine", "HKEY_LOCAL_MACHINE", machineClass, "/opt/corp/Machine.so"},
    };
    const std::vector<RegisteredAddIn> found = FindRegisteredAddIns();
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].progId);
        EXPECT_EQ(found[i].ProgId, expected[i].progId);
        EXPECT_EQ(found[i].Hive, expected[i].hive);
        EXPECT_EQ(olk::GuidToString(found[i].ClassId), expected[i].classId);
        EXPECT_EQ(found[i].LibraryPath, expected[i].library);
        EXPECT_EQ(found[i].Problem, "");
    }
}

// Incomplete entries stay in the list; a Problem that is not empty tells them from usable ones.
TEST_F(AddInRegistryTest, AnAddInWithoutClassOrLibraryCarriesTheReason)
{
    RegisterForUser("Kvr.NoClass", 3, "", "");
    RegisterForUser("Kvr.NoLibrary", 3, "{44444444-0000-0000-0000-000000000004}", "");
    const std::vector<RegisteredAddIn> found = FindRegisteredAddIns();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Problem, "the ProgID has no class identifier");
    EXPECT_EQ(found[1].Problem, "the class {44444444-0000-0000-0000-000000000004} names no library");
}

}  // namespace
}  // namespace kelvara::mailhost
