/*
 * Checks that code can find the file it was loaded from, and that the version built into a program
 * or library can be read back from that file. The running test program serves as its own sample,
 * and a probe library is loaded at run time to show that code inside it names the library and not
 * the program.
 */
#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include <QtGlobal>

#include <gtest/gtest.h>

#include "platform/FileVersion.h"
#include "platform/ModulePath.h"
#include "support/TempEnvironment.h"

namespace kelvara::platform {
namespace {

namespace fs = std::filesystem;

TEST(ModulePath, ProgramAndModuleOfAnAddress)
{
    // Resolves the /proc link to the real file, the form the paths below are compared in.
    const std::string program = fs::canonical("/proc/self/exe").string();
    EXPECT_EQ(ProgramPath(), program);
    EXPECT_EQ(CurrentModulePath(), program);
    // Static, so that its address lies in the program's image; an ordinary local would lie on the
    // stack, which belongs to no file.
    static const int local = 0;
    EXPECT_EQ(ModulePathOf(&local), program);
    const std::string qt = fs::path(ModulePathOf(reinterpret_cast<const void*>(&qVersion))).filename().string();
    EXPECT_EQ(qt.rfind("libQt6Core.so", 0), 0u) << qt;
}

TEST(ModulePath, SharedLibraryKnowsItsOwnFileAndVersion)
{
    void* library = ::dlopen(KELVARA_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << ::dlerror();
    using Probe = const char* (*)();
    const auto probe = reinterpret_cast<Probe>(::dlsym(library, "kelvara_probe_module_path"));
    ASSERT_TRUE(probe);
    // Compared before dlclose, since the pointer leads to a static string inside the library.
    EXPECT_EQ(std::string(probe()), fs::canonical(KELVARA_PROBE_LIBRARY).string());
    ::dlclose(library);
    EXPECT_EQ(ReadFileVersion(KELVARA_PROBE_LIBRARY), BuildVersion());
}

TEST(FileVersion, EmbeddedAtBuildTimeAndReadBackFromTheFile)
{
    EXPECT_EQ(BuildVersion().text(), "1.0.0.0");
    const auto version = ReadFileVersion(ProgramPath());
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, BuildVersion());
}

using FileVersionFilesTest = test::TempEnvironmentTest;

TEST_F(FileVersionFilesTest, FileVersionOfFilesThatAreNotOursIsNothing)
{
    EXPECT_FALSE(ReadFileVersion((root().path() / "missing").string()));
    EXPECT_FALSE(ReadFileVersion(root().writeFile("text.txt", "not a program").string()));
    EXPECT_FALSE(ReadFileVersion(root().path().string()));  // a folder
    EXPECT_FALSE(ReadFileVersion("/bin/sh"));               // a program, but not ours
    // A damaged copy of our own program: cut short, so the section table lies beyond the end.
    std::ifstream in(ProgramPath(), std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_FALSE(ReadFileVersion(root().writeFile("cut", head).string()));
}

TEST(FileVersion, ParsesDottedNumbers)
{
    // Missing parts count as zero. Refused are empty parts, a fifth part, signs, letters, a
    // trailing blank and a part as large as 70000.
    EXPECT_EQ(ParseFileVersion("1.0.0.0"), (FileVersion{1, 0, 0, 0}));
    EXPECT_EQ(ParseFileVersion("2.5"), (FileVersion{2, 5, 0, 0}));
    EXPECT_EQ(ParseFileVersion("10.20.30.40").value().text(), "10.20.30.40");
    for (const char* bad : {"", "1.", "1.2.3.4.5", "a.b", "1..2", "-1.0", "70000.0.0.0", "1.0 "}) {
        EXPECT_FALSE(ParseFileVersion(bad)) << bad;
    }
}

}  // namespace
}  // namespace kelvara::platform
