/*
 * Drives TRegistry, and the RegistryHive text format beneath it, against hive files in a temporary
 * folder. Tests change the store through a TRegistry object and check the outcome by reading back
 * through it or another one, or by comparing the file's bytes. The HKEY_CURRENT_USER hive takes
 * changes, the HKEY_LOCAL_MACHINE hive refuses them. Failures come in two forms: opening and
 * deleting return false, while a typed read or a write of a value throws ERegistryException. The
 * last test leaves TRegistry out and takes an exported text through Parse and Serialize.
 */
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara::platform {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public test::TempEnvironmentTest {
protected:
    // Asked anew on each call, so the path follows a SetRegistryFolder() made in the middle of a
    // test.
    fs::path userHive() { return RegistryHiveFileName(HKEY_CURRENT_USER); }
    fs::path machineHive() { return RegistryHiveFileName(HKEY_LOCAL_MACHINE); }
};

TEST_F(RegistryTest, HivesLieInTheFolderTheTestsChose)
{
    EXPECT_EQ(userHive(), root() / "registry/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(machineHive(), root() / "registry/HKEY_LOCAL_MACHINE.reg");
    // A root that has no hive file gives an empty name, not an error.
    EXPECT_EQ(RegistryHiveFileName(HKEY_CLASSES_ROOT), "");
    // An empty folder withdraws the tests' choice, and the default places apply: the user's hive
    // below the home folder, the machine's below /etc.
    SetRegistryFolder({});
    EXPECT_EQ(userHive(), root() / "home/.config/kelvara/registry/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(machineHive(), "/etc/kelvara/registry/HKEY_LOCAL_MACHINE.reg");
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    // Without a SetRootKey() call the object works on HKEY_CURRENT_USER, which is why the text is
    // later found in userHive().
    TRegistry reg;
    // With true the whole path is created, parents too; each level gets a section of its own in
    // the file compared below.
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Quorvane\\Kelvapp", true));
    reg.WriteString("First", "Ann \"Q\" C:\\");
    reg.WriteInteger("updateDate", 46000);
    reg.WriteBool("isFirstDay", true);
    reg.CloseKey();

    TRegistry other;
    // A leading backslash starts at the root and a trailing one is ignored; letter case plays no
    // part in finding the key.
    ASSERT_TRUE(other.OpenKey("\\Software\\quorvane\\KELVAPP\\", false));
    EXPECT_EQ(other.ReadString("FIRST"), "Ann \"Q\" C:\\");
    EXPECT_EQ(other.ReadInteger("UpdateDate"), 46000);
    EXPECT_TRUE(other.ReadBool("isfirstday"));
    other.WriteString("first", "Bo");  // the value keeps the spelling "First"
    // The whole file is compared, which fixes the layout: values stand in name order, not in the
    // order written (updateDate was written before isFirstDay), a bool is a dword of 1, and 46000
    // is b3b0 in hexadecimal, padded to eight digits. The keys keep the spelling they were created
    // with although they were reopened with another.
    EXPECT_EQ(test::ReadFile(userHive()),
              "Windows Registry Editor Version 5.00\n"
              "\n[HKEY_CURRENT_USER\\SOFTWARE]\n"
              "\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane]\n"
              "\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Kelvapp]\n"
              "\"First\"=\"Bo\"\n"
              "\"isFirstDay\"=dword:00000001\n"
              "\"updateDate\"=dword:0000b3b0\n");
}

TEST_F(RegistryTest, TypedReadsFailOnAnotherType)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\T", true));
    reg.WriteString("text", "5");
    reg.WriteExpandString("expand", "%TEMP%\\x");
    // A dword holds 32 bits without a sign, so -2 lies there as fffffffe and the read has to bring
    // the sign back.
    reg.WriteInteger("number", -2);
    // The length is given because a string built from the literal alone would end at its leading
    // zero byte and be empty.
    reg.WriteBinaryData("bytes", std::string("\x00\xff", 2));

    // An expandable text is readable as a string, but comes back with its variables unexpanded.
    EXPECT_EQ(reg.ReadString("expand"), "%TEMP%\\x");
    EXPECT_EQ(reg.ReadInteger("number"), -2);
    EXPECT_EQ(reg.ReadBinaryData("bytes"), std::string("\x00\xff", 2));
    EXPECT_EQ(reg.ReadString("missing"), "");  // a missing text reads empty, a missing number fails
    EXPECT_EQ(reg.GetDataType("text"), rdString);
    EXPECT_EQ(reg.GetDataType("number"), rdInteger);
    EXPECT_EQ(reg.GetDataType("missing"), rdUnknown);

    // Each case has a label for the trace, a read that must throw, and the exact message, which
    // names the value asked for.
    const struct {
        const char* name;
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {"string as integer", [&] { reg.ReadInteger("text"); }, "Invalid data type for 'text'"},
        {"string as bool", [&] { reg.ReadBool("text"); }, "Invalid data type for 'text'"},
        {"integer as string", [&] { reg.ReadString("number"); }, "Invalid data type for 'number'"},
        {"binary as string", [&] { reg.ReadString("bytes"); }, "Invalid data type for 'bytes'"},
        {"string as binary", [&] { reg.ReadBinaryData("text"); }, "Invalid data type for 'text'"},
        {"missing integer", [&] { reg.ReadInteger("missing"); }, "Failed to get data for 'missing'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read();
            // Reached only if the read returned normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(RegistryTest, KeysOpenRelativeOrFromTheRootAndReportTheirContents)
{
    TRegistry reg;
    // Must come before the creating call: with false a missing key is reported, not made.
    EXPECT_FALSE(reg.OpenKey("Software\\A", false));
    ASSERT_TRUE(reg.OpenKey("Software\\A", true));
    EXPECT_TRUE(reg.CreateKey("Sub1"));  // below the open key
    EXPECT_TRUE(reg.CreateKey("Sub2\\Deep"));
    reg.WriteString("v", "1");
    EXPECT_TRUE(reg.KeyExists("\\Software\\A\\Sub1"));
    // No leading backslash, so the search starts at the open key Software\A and finds Sub2\Deep
    // there.
    EXPECT_TRUE(reg.KeyExists("sub2\\deep"));
    TRegKeyInfo info;
    ASSERT_TRUE(reg.GetKeyInfo(info));
    // Only direct subkeys count: Sub1 and Sub2, but not Deep, which lies one level further down.
    EXPECT_EQ(info.NumSubKeys, 2);
    EXPECT_EQ(info.NumValues, 1);
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Sub1", "Sub2"}));
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"v"}));

    // The name is joined to the open key's path, so Software\A becomes Software\A\Sub1.
    ASSERT_TRUE(reg.OpenKey("Sub1", false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\A\\Sub1");
    // The open key is now Sub1, so its sibling has to be named from the root.
    EXPECT_TRUE(reg.DeleteKey("\\Software\\A\\Sub2"));  // with its subkey
    EXPECT_FALSE(reg.DeleteKey("\\Software\\A\\Sub2"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\A", false));
    EXPECT_TRUE(reg.DeleteValue("V"));
    EXPECT_FALSE(reg.DeleteValue("V"));
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Sub1"}));
    EXPECT_FALSE(reg.ValueExists("v"));
}

TEST_F(RegistryTest, TheMachineHiveIsReadOnly)
{
    // Only the deepest key has a section; its parents exist by being part of the path. The same
    // text is compared with the file at the end, to show that no refused call rewrote it.
    const std::string text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
        "\"ProgramFilesDir\"=\"/opt\"\n";
    root().writeFile("registry/HKEY_LOCAL_MACHINE.reg", text);
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", false));  // full access asked
    EXPECT_FALSE(reg.OpenKey("SOFTWARE\\New", true));
    EXPECT_EQ(reg.LastErrorMsg(), "The registry hive HKEY_LOCAL_MACHINE is read only.");
    EXPECT_FALSE(reg.DeleteKey("SOFTWARE\\Microsoft"));
    EXPECT_EQ(reg.LastErrorMsg(), "The registry hive HKEY_LOCAL_MACHINE is read only.");
    ASSERT_TRUE(reg.OpenKeyReadOnly("software\\microsoft\\windows\\currentversion"));
    EXPECT_EQ(reg.ReadString("ProgramFilesDir"), "/opt");
    // A refused write throws, whereas the refused deletion after it only returns false.
    EXPECT_THROW(reg.WriteString("ProgramFilesDir", "/usr"), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue("ProgramFilesDir"));

    // The same OpenKey() call that failed above succeeds here, because this object asks for read
    // access only.
    TRegistry reader(KEY_READ);
    reader.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reader.OpenKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", false));
    EXPECT_EQ(test::ReadFile(machineHive()), text);
}

TEST_F(RegistryTest, ADamagedFileReadsAsEmptyAndIsNeverRewritten)
{
    const struct {
        const char* name;
        std::string text;
        // A part of the message, which must appear both in LastErrorMsg() and in the exception of
        // a write.
        const char* reason;
    } cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\Software]\n", "it does not begin with the registry file header"},
        {"value before key", "REGEDIT4\n\"a\"=\"b\"\n", "a value stands before any key"},
        {"foreign root", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n", "a key lies outside HKEY_CURRENT_USER"},
        {"bad dword", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=dword:123456789\n",
         "a dword value is not 1 to 8 hexadecimal digits"},
        {"unknown escape", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"x\\n\"\n", "a quoted text has an unknown escape"},
        {"not UTF-8", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"\xe9\"\n", "it is not UTF-8 text"},
        {"odd text bytes", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex(1):41\n", "a text value has an odd number of bytes"},
        {"empty key name", "REGEDIT4\n[HKEY_CURRENT_USER\\S\\\\T]\n", "a key has an empty name"},
        {"cut hex", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,\\\n", "a hex value is continued past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case replaces the hive file and uses a new TRegistry.
        const fs::path file = root().writeFile("registry/HKEY_CURRENT_USER.reg", c.text);
        TRegistry reg;
        // Several cases do contain the key S before the damaged line; false shows that nothing of
        // a damaged file is used, not even its sound part.
        EXPECT_FALSE(reg.KeyExists("S"));
        EXPECT_FALSE(reg.OpenKey("Software\\New", true));
        EXPECT_NE(reg.LastErrorMsg().find(c.reason), std::string::npos) << reg.LastErrorMsg();
        try {
            reg.WriteString("a", "b");  // at the root
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryException& e) {
            EXPECT_NE(e.Message().find(file.string()), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
        }
        // After a refused creation and a refused write the file must hold its old bytes, so that
        // its contents can still be repaired by hand.
        EXPECT_EQ(test::ReadFile(file), c.text);
        try {
            // Parsing directly throws where TRegistry returned false, and the error carries a line
            // number counted from 1.
            RegistryHive::Parse(c.text, "HKEY_CURRENT_USER");
            ADD_FAILURE() << "parsed";
        } catch (const ERegistryFileError& e) {
            EXPECT_GT(e.Line(), 0);
        }
    }
}

TEST_F(RegistryTest, AFailedWriteNamesTheFileAndChangesNothing)
{
    TRegistry reg;
    ASSERT_TRUE(reg.CreateKey("Software\\X"));
    EXPECT_FALSE(reg.DeleteKey("Software\\Y"));
    EXPECT_EQ(reg.LastErrorMsg(), "");  // nothing to delete is no failure of the store
    // The object made earlier is kept: the new folder applies to its next calls too.
    SetRegistryFolder(root().unwritablePath().string());
    EXPECT_FALSE(reg.OpenKey("Software\\X", true));
    EXPECT_NE(reg.LastErrorMsg().find(root().unwritablePath().string()), std::string::npos) << reg.LastErrorMsg();
    try {
        reg.WriteString("a", "b");
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
        // The message must name both the value that was being set and the place that could not be
        // written.
        EXPECT_NE(e.Message().find("Failed to set data for 'a'"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(root().unwritablePath().string()), std::string::npos) << e.Message();
    }
    EXPECT_THROW(reg.WriteString("bad\nname", "b"), ERegistryException);
}

TEST_F(RegistryTest, ChangesOfManyWritersAreAllKept)
{
    constexpr int writers = 6;
    constexpr int values = 15;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // Each thread has its own TRegistry, so the writers meet only in the shared store; w is
        // copied because the loop goes on changing it.
        threads.emplace_back([w] {
            TRegistry reg;
            // A writer that cannot open the key just stops; its values are then missing from the
            // count below.
            if (!reg.OpenKey("Software\\Race", true)) return;
            for (int i = 0; i < values; ++i) reg.WriteInteger("w" + std::to_string(w) + "v" + std::to_string(i), i);
        });
    }
    for (auto& t : threads) t.join();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Race"));
    // The names w0v0 to w5v14 are all different, so 6 * 15 = 90 values must be there. A writer
    // saving over another's change from an outdated copy would leave fewer.
    EXPECT_EQ(reg.GetValueNames().size(), static_cast<std::size_t>(writers * values));
}

TEST(RegistryHiveTest, AnExportedFileLoadsAndSavesBackEqual)
{
    // Has what an exported file can bring: a byte order mark, CRLF line ends, a comment, typed hex
    // values and a hex value continued on a second line.
    const std::string exported =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
        "; a comment\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quorvane\\Kelvapp]\r\n"
        "@=\"default\"\r\n"
        "\"Recent\"=hex(7):41,00,00,00,42,00,00,00,00,00\r\n"
        "\"Path\"=hex(2):25,00,54,00,4d,00,50,00,25,00,00,00\r\n"
        "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"
        "\"Big\"=hex(b):01,00,00,00,00,00,00,80\r\n"
        "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
        "  16,17,18\r\n"
        "\"Euro\"=\"\xE2\x82\xAC\"\r\n";
    const RegistryHive hive = RegistryHive::Parse(exported, "HKEY_CURRENT_USER");
    const RegistryKey* key = hive.FindKey("software\\quorvane\\kelvapp");
    ASSERT_NE(key, nullptr);
    // The value written as @ is the key's default value and is found under the empty name.
    EXPECT_EQ(key->FindValue("")->Data, "default");
    EXPECT_EQ(key->FindValue("PATH")->Type, REG_EXPAND_SZ);
    // The bytes are UTF-16, low byte first: 25,00 is %, 54,00 is T, and so on; the closing 00,00
    // is not part of the text.
    EXPECT_EQ(key->FindValue("Path")->Data, "%TMP%");
    EXPECT_EQ(key->FindValue("Lines")->Data, "a\nb");
    EXPECT_EQ(key->FindValue("Recent")->Type, REG_MULTI_SZ);
    // 22 bytes (00 to 15 hexadecimal) on the first line and 3 on the continued one.
    EXPECT_EQ(key->FindValue("Blob")->Data.size(), 25u);
    EXPECT_EQ(key->FindValue("Big")->Type, REG_QWORD);

    const std::string saved = hive.Serialize();
    const RegistryHive again = RegistryHive::Parse(saved, "HKEY_CURRENT_USER");
    // The hives are compared, not the saved text with the exported one, since the same contents
    // can be written in more than one way. Saving the reloaded hive must then give the same text
    // again.
    EXPECT_TRUE(again == hive);
    EXPECT_EQ(again.Serialize(), saved);
}

}  // namespace
}  // namespace kelvara::platform
