// Language files come from translators and users. The first input byte picks how the rest is read:
// as it is (the reader chooses by mark: UTF-8, UTF-16 LE or BE; without one UTF-8 or Windows-1252),
// behind each byte-order mark, in a code page the charset detector may give, or behind a mark with
// another encoding given (a file replaced since its code page was cached), where the mark must win.
// A file that read without loss must be written back and read again to the same lines.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "CommonUtils/text/QVMemIniFile.h"
#include "platform/Encoding.h"
#include "platform/FileStream.h"

using namespace kelvara;
using platform::TEncoding;

namespace {

std::filesystem::path& Root()
{
    static std::filesystem::path root;
    return root;
}

void RemoveRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(Root(), ignored);
}

}  // namespace

// Every file (the language file, and whatever the units log) goes into a fresh
// private folder that is removed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-fuzz-ini-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    Root() = pattern;
    std::atexit(RemoveRoot);
    for (const char* name : {"TEMP", "TMP", "LOCALAPPDATA", "APPDATA", "HOME"})
        setenv(name, pattern.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned mode = data[0] % 8;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const TEncoding* given = nullptr;
    switch (mode) {
    case 1: bytes.insert(0, TEncoding::UTF8().GetPreamble()); break;
    case 2: bytes.insert(0, TEncoding::Unicode().GetPreamble()); break;
    case 3: bytes.insert(0, TEncoding::BigEndianUnicode().GetPreamble()); break;
    case 4: given = &TEncoding::GetEncoding(1251); break;
    case 5: given = &TEncoding::GetEncoding(1256); break;
    case 6:
        bytes.insert(0, TEncoding::UTF8().GetPreamble());
        given = &TEncoding::GetEncoding(1252);
        break;
    case 7:
        bytes.insert(0, TEncoding::Unicode().GetPreamble());
        given = &TEncoding::UTF8();
        break;
    default: break;
    }
    const TEncoding* marked = EncodingOfByteOrderMark(bytes);
    const std::string file = (Root() / "lang.ini").string();
    platform::SaveFileAtomically(file, bytes);

    TQVMemIniFile ini(file, given);
    if (marked && &ini.Encoding() != marked)
        std::abort();
    TQVMemIniFile::TStrings sections, lines, before, after;
    ini.ReadSections(sections);
    for (const std::string& section : sections) {
        ini.ReadSection(section, lines);
        for (const std::string& name : lines)
            if (!name.empty())
                ini.ReadInteger(section, name, 0);
    }
    if (ini.Lossy())
        return 0;
    ini.GetStrings(before);
    if (!ini.UpdateFile())
        std::abort();
    // Read again as the program does: with the encoding cached for the file at the first read.
    TQVMemIniFile again(file, &ini.Encoding());
    again.GetStrings(after);
    if (again.Lossy() || after != before)
        std::abort();
    return 0;
}
