/*
 * Checks the helpers that split and change paths, find files whatever the case of their names, and
 * match and list files by mask. The splitting and mask tests work on text alone; the lookup tests
 * write real files under the fixture's root, because the answers depend on what the folder holds.
 * Where names differ only in case, the tests fix which comes first.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

TEST(Paths, NameParts)
{
    struct Case {
        const char* path;
        const char* filePath;
        const char* fileDir;
        const char* fileName;
        const char* ext;
        const char* withIni;
    };
    // An extension starts at the last dot of the file name: "/x.d/file" has none, though its
    // folder has a dot, and "file.tar.gz" has ".gz". The root folder keeps its slash in fileDir,
    // while "/folder/" loses it. With an empty file name the new extension is simply appended.
    const Case cases[] = {
        {"/opt/kelvara/kelvapp", "/opt/kelvara/", "/opt/kelvara", "kelvapp", "", "/opt/kelvara/kelvapp.ini"},
        {"/opt/kelvara/libKvrOutlook.so", "/opt/kelvara/", "/opt/kelvara", "libKvrOutlook.so", ".so",
         "/opt/kelvara/libKvrOutlook.ini"},
        {"settings.kvr", "", "", "settings.kvr", ".kvr", "settings.ini"},
        {"/x.d/file", "/x.d/", "/x.d", "file", "", "/x.d/file.ini"},
        {"/file.tar.gz", "/", "/", "file.tar.gz", ".gz", "/file.tar.ini"},
        {"/folder/", "/folder/", "/folder", "", "", "/folder/.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << c.path;
        EXPECT_EQ(ExtractFileDir(c.path), c.fileDir) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ChangeFileExt(c.path, ".ini"), c.withIni) << c.path;
    }
    // An empty folder becomes "/", the root, so a caller that means the current folder must not
    // pass an empty text.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a"), "/a");
}

using PathsLookupTest = test::TempEnvironmentTest;

TEST_F(PathsLookupTest, FindFileIgnoringCase)
{
    const std::string install = (root().path() / "opt/kelvara").string();
    root().writeFile("opt/kelvara/tips.txt", "tips");
    root().writeFile("opt/kelvara/Languages/German.ini", "de");
    root().writeFile("opt/kelvara/WhatsNew.Txt", "new");
    root().writeFile("opt/kelvara/Übersicht.txt", "overview");
    // Every part of the name is matched without case, folders included, and the answer has the
    // spelling on disk. "tips.txt/x" finds nothing, as a file cannot have entries below it.
    const struct {
        const char* name;
        const char* found;  // relative to the install folder, nullptr: none
    } cases[] = {
        {"TIPS.TXT", "tips.txt"},
        {"tips.txt", "tips.txt"},
        {"whatsnew.txt", "WhatsNew.Txt"},
        {"languages", "Languages"},
        {"übersicht.TXT", "Übersicht.txt"},
        {"LANGUAGES/german.INI", "Languages/German.ini"},
        {"Languages/French.ini", nullptr},
        {"missing.txt", nullptr},
        {"tips.txt/x", nullptr},
    };
    for (const auto& c : cases) {
        const auto found = FindFileIgnoringCase(install, c.name);
        if (c.found) {
            // An empty optional just compares unequal here, so a miss fails the check without
            // being dereferenced.
            EXPECT_EQ(found, install + "/" + c.found) << c.name;
        } else {
            // The message, and with it *found, is evaluated only when the check fails, that is
            // when there is a value.
            EXPECT_FALSE(found) << c.name << " found " << *found;
        }
    }
    EXPECT_FALSE(FindFileIgnoringCase(install + "/nowhere", "tips.txt"));
    // Two spellings of one name: the choice does not depend on the directory's order.
    root().writeFile("opt/kelvara/TIPS.txt", "other");
    // Neither file is spelled as asked. "TIPS.txt" wins, as capitals come before small letters in
    // byte order.
    EXPECT_EQ(FindFileIgnoringCase(install, "Tips.Txt"), install + "/TIPS.txt");
}

TEST(Paths, MatchesMask)
{
    // A mask has to cover the whole name, so "*.ini" refuses "German.ini.bak". The last row has
    // many stars and no match: trying each way to split the letters among them would take far too
    // long, so it also guards the matching time.
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"German.ini", "*.ini", true},
        {"german.INI", "GERMAN.ini", true},
        {"de-AT.ini", "de-*.ini", true},
        {"de.ini", "de-*.ini", false},
        {"German.ini.bak", "*.ini", false},
        {"a.b.ini", "*.ini", true},
        {"ab", "a?", true},
        {"aé", "a?", true},  // "?" is one character, not one byte
        {"ÄB.ini", "äb.INI", true},
        {"a", "a?", false},
        {"", "*", true},
        {"[x].ini", "[x].ini", true},  // no sets: brackets are themselves
        {"x.ini", "[x].ini", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST_F(PathsLookupTest, ListFilesTakesFilesOnlySortedWithoutCase)
{
    const std::string folder = (root().path() / "langs").string();
    for (const char* name : {"b.ini", "A.ini", "c.INI", "readme.txt", "a.ini"})
        root().writeFile(std::string("langs/") + name, "x");
    // Its name fits the mask, so only its being a folder can keep it out of the list.
    std::filesystem::create_directories(root().path() / "langs/folder.ini");
    // "A.ini" and "a.ini" are equal without case, yet their order is fixed, capital first. A
    // missing folder gives an empty list and no error.
    EXPECT_EQ(ListFiles(folder, "*.ini"), (std::vector<std::string>{"A.ini", "a.ini", "b.ini", "c.INI"}));
    EXPECT_TRUE(ListFiles(folder + "/missing", "*.ini").empty());
}

}  // namespace
}  // namespace kelvara
