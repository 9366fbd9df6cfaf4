// The build time a program or library records (kelvara_build_stamp), checked against its file.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/FileVersion.h"

namespace kelvara::test {

// The time is recorded as the build began, so shortly before the file was written.
inline void ExpectBuildTimeRecorded(const std::string& binary)
{
    const std::optional<TDateTime> built = platform::ReadBuildTime(binary);
    ASSERT_TRUE(built) << binary;
    struct stat file {};
    ASSERT_EQ(::stat(binary.c_str(), &file), 0) << binary;
    const TDateTime written = UnixToDateTime(file.st_mtime);
    EXPECT_LE(*built, written + 2.0 / 86400) << binary;
    EXPECT_GE(*built, written - 1) << binary;
}

}  // namespace kelvara::test
