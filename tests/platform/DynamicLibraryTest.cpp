/*
 * Loads a probe library, calls a function it exports, and checks that a failed load gives an empty
 * result and a reason. The function is called again after the library object is gone, so code that
 * depends on the library staying mapped is covered.
 */
#include "platform/DynamicLibrary.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempEnvironment.h"

namespace kelvara::platform {
namespace {

namespace fs = std::filesystem;

TEST(DynamicLibrary, LoadsALibraryAndFindsItsExports)
{
    std::string error;
    auto library = DynamicLibrary::Load(KELVARA_PROBE_LIBRARY, error);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Path(), KELVARA_PROBE_LIBRARY);
    const auto probe = library->Export<const char*()>("kelvara_probe_module_path");
    ASSERT_TRUE(probe);
    // The probe's path is compared in canonical form, with symbolic links and relative parts
    // resolved.
    EXPECT_EQ(std::string(probe()), fs::canonical(KELVARA_PROBE_LIBRARY).string());
    EXPECT_EQ(library->Symbol("no_such_export"), nullptr);
    library.reset();
    // The code stays mapped: what the library handed out stays callable.
    EXPECT_EQ(std::string(probe()), fs::canonical(KELVARA_PROBE_LIBRARY).string());
}

TEST(DynamicLibrary, AFileThatIsNoLibraryOrIsMissingGivesTheReason)
{
    test::TempRoot root;
    const fs::path text = root.writeFile("notalibrary.so", "plain text\n");
    // One path exists but holds plain text, the other does not exist; both reasons must name the
    // path.
    for (const fs::path& path : {text, root / "missing.so"}) {
        std::string error;
        EXPECT_FALSE(DynamicLibrary::Load(path.string(), error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace kelvara::platform
