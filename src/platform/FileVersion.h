// The file version of our own binaries. The build embeds PROJECT_VERSION in an ELF section of every
// program and library that links this platform library (the Linux stand-in for a version resource);
// ReadFileVersion reads it back from any such file, running or not.
#pragma once

#include <optional>
#include <string>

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
// Parses "a.b.c.d" (fewer parts leave the rest 0); nothing for anything else.
std::optional<FileVersion> ParseFileVersion(std::string_view text);

}  // namespace kelvara::platform
