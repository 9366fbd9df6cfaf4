// The file version of our own binaries. The build embeds PROJECT_VERSION in an ELF section of every
// program and library that links this platform library (the Linux stand-in for a version resource);
// ReadFileVersion reads it back from any such file, running or not. Next to it the programs record
// the time they were built (kelvara_build_stamp in cmake/KelvaraLibrary.cmake), which the update
// check compares with the release dates the maker publishes.
#pragma once

#include <optional>
#include <string>

#include "platform/DateTime.h"

namespace kelvara::platform {

struct FileVersion {
    int Major = 0, Minor = 0, Release = 0, Build = 0;

    std::string text() const;  // "1.0.0.0"
    bool operator==(const FileVersion&) const = default;
};

// The version this code was built with.
FileVersion BuildVersion();
// The version embedded in the binary file at path; nothing when the file is not an ELF file of ours
// (missing, unreadable, another program, or damaged).
std::optional<FileVersion> ReadFileVersion(const std::string& path);
// The build time recorded in the binary file at path, as a UTC date-time; nothing when the file
// records none. Only the programs record one, so that a build relinks them alone, not every test.
std::optional<TDateTime> ReadBuildTime(const std::string& path);
// Parses "a.b.c.d" (fewer parts leave the rest 0); nothing for anything else.
std::optional<FileVersion> ParseFileVersion(std::string_view text);

}  // namespace kelvara::platform
