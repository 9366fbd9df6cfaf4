/*
 * Embeds the build's version in the binary and reads such records back from binaries on disk.
 * ReadSection walks an ELF file's section headers, compares their names and returns the matching
 * content as text, which ReadFileVersion and ReadBuildTime then parse. BuildVersion skips the file
 * and parses the embedded string in memory. Damaged or foreign input ends in an empty optional,
 * not an exception of its own.
 */
#include "platform/FileVersion.h"

#include <elf.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/Format.h"

// The embedded version. The platform library's link options force this object into every binary
// (--undefined=kelvara_file_version); "used" keeps the compiler from dropping it.
extern "C" {
// A const object at namespace scope has internal linkage by default; this declaration makes the
// symbol external, so that the linker option can name it.
extern const char kelvara_file_version[];
[[gnu::used, gnu::section(".kelvara.version")]] const char kelvara_file_version[] = KELVARA_VERSION;
}

namespace kelvara::platform {

namespace {

constexpr const char* kSectionName = ".kelvara.version";
constexpr const char* kBuildTimeSection = ".kelvara.buildtime";  // seconds since 1970, UTC, in decimal

template <typename T>
bool ReadAt(std::ifstream& file, std::uint64_t offset, T& value)
{
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(&value), sizeof value);
    // A short read sets the stream's fail state, so a header cut off by the end of the file
    // answers false.
    return static_cast<bool>(file);
}

std::string ReadBytes(std::ifstream& file, std::uint64_t offset, std::uint64_t size)
{
    std::string bytes(size, '\0');
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    return file ? bytes : std::string();
}

// The content of the named section of a 64-bit little-endian ELF file (ours are only built so).
std::optional<std::string> ReadSection(const std::string& path, const char* wanted)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file || !ReadAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shstrndx >= header.e_shnum) {
        return std::nullopt;
    }
    Elf64_Shdr names{};
    // The section names sit in a section of their own, whose header is at index e_shstrndx. The
    // cap of 16 MB (1 << 24) keeps a damaged size field from causing a huge allocation.
    if (!ReadAt(file, header.e_shoff + std::uint64_t{header.e_shstrndx} * sizeof(Elf64_Shdr), names) ||
        names.sh_size > (1u << 24)) {
        return std::nullopt;
    }
    const std::string table = ReadBytes(file, names.sh_offset, names.sh_size);
    for (std::uint16_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!ReadAt(file, header.e_shoff + std::uint64_t{i} * sizeof(Elf64_Shdr), section)) {
            return std::nullopt;
        }
        // The offset is checked before use, and the string's own terminator stops strcmp at the
        // end of the table. If the table could not be read it is empty, and no section matches.
        if (section.sh_name >= table.size() || std::strcmp(table.c_str() + section.sh_name, wanted) != 0) {
            continue;
        }
        // A NOBITS section occupies no bytes in the file, so its offset leads to unrelated data.
        if (section.sh_type == SHT_NOBITS || section.sh_size > 256) {
            return std::nullopt;
        }
        std::string content = ReadBytes(file, section.sh_offset, section.sh_size);
        // The embedded array includes its terminating NUL; left in, it would make the parsers
        // reject the text for trailing characters.
        content.resize(std::strlen(content.c_str()));
        return content;
    }
    return std::nullopt;
}

}  // namespace

std::string FileVersion::text() const
{
    return Format("%d.%d.%d.%d", {Major, Minor, Release, Build});
}

std::optional<FileVersion> ParseFileVersion(std::string_view text)
{
    int parts[4] = {0, 0, 0, 0};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        // from_chars accepts a minus sign, hence the test for negative numbers. It fails on an
        // empty range, which is how "1." is refused.
        if (ec != std::errc() || parts[i] < 0 || parts[i] > 65535) {
            return std::nullopt;
        }
        p = next;
        // Ending after any number is valid: "1.2" returns 1.2.0.0.
        if (p == end) {
            return FileVersion{parts[0], parts[1], parts[2], parts[3]};
        }
        // After the fourth number nothing may follow, so "1.2.3.4.5" fails here with i at 3.
        if (*p++ != '.' || i == 3) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

FileVersion BuildVersion()
{
    // A string that does not parse gives 0.0.0.0.
    return ParseFileVersion(kelvara_file_version).value_or(FileVersion{});
}

std::optional<FileVersion> ReadFileVersion(const std::string& path)
{
    const std::optional<std::string> text = ReadSection(path, kSectionName);
    return text ? ParseFileVersion(*text) : std::nullopt;
}

std::optional<TDateTime> ReadBuildTime(const std::string& path)
{
    const std::optional<std::string> text = ReadSection(path, kBuildTimeSection);
    std::int64_t seconds = 0;
    if (!text || text->empty()) return std::nullopt;
    const char* end = text->data() + text->size();
    const auto [next, ec] = std::from_chars(text->data(), end, seconds);
    // Requiring next to reach end refuses digits followed by other text.
    if (ec != std::errc() || next != end || seconds < 0) return std::nullopt;
    return UnixToDateTime(seconds);
}

}  // namespace kelvara::platform
