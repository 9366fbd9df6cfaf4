/*
 * Looks up translated texts in a language file and falls back to the built-in text passed by the
 * caller. A lookup reads the raw value from the ini file and unescapes it; a missing entry is
 * escaped and written back while writeBack holds, so the file gathers the texts still to be
 * translated. One current loader is shared by the free functions, and a single handler decides
 * what happens to malformed values. Install the loader before the first lookup that should be
 * translated, since until then an empty loader answers with built-in texts.
 */
#include "shell/StringLoader.h"

#include <charconv>
#include <filesystem>

#include "Common/Logging.h"
#include "CommonUtils/text/EncodingDetection.h"
#include "CommonUtils/text/QVMemIniFile.h"
#include "platform/Encoding.h"
#include "platform/ModulePath.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/TextCase.h"

namespace kelvara {

const char* TStringLoader::LanguagesPageURL = "https://www.quorvane.com/languages.html";

namespace {

std::unique_ptr<TStringLoader>& CurrentLoader()
{
    static std::unique_ptr<TStringLoader> loader;
    return loader;
}

// An empty handler, the initial state, means that malformed values raise from the lookup.
TBadTextHandler& BadTextHandler()
{
    static TBadTextHandler handler;
    return handler;
}

// The value unescaped; a malformed one raises, or, with a handler, gives the built-in text.
std::string UnescapedOr(std::string_view value, std::string_view builtIn)
{
    try {
        return UnescapeText(value);
    } catch (const EUnescapeError& e) {
        if (!BadTextHandler())
            throw;
        BadTextHandler()(e);
        return std::string(builtIn);
    }
}

// The module holding this code differs from the program when it is linked into a shared library;
// the loader then keeps to the built-in texts.
bool IsLibrary()
{
    return platform::CurrentModulePath() != platform::ProgramPath();
}

std::string Decimal(int value)
{
    // The longest 32-bit int, -2147483648, takes 11 characters, so the conversion fits and ec
    // needs no check. to_chars writes no terminator, hence the string is built up to end.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

[[noreturn]] void UnescapeFailure(std::string_view message, std::string_view value)
{
    throw EUnescapeError(std::string(message) + "\r\n\r\n" + std::string(value));
}

void AppendCodePoint(std::string& out, unsigned value)
{
    // An octal escape names a character of the ANSI code page, Windows-1252 (\200 is the euro
    // sign). Its five unassigned values stay the control characters of the same number, as the
    // code page's conversion to Unicode has them.
    if (value < 0x80) {
        out += static_cast<char>(value);
        return;
    }
    bool unassigned = false;
    const std::string character =
        platform::TEncoding::GetEncoding(1252).GetString(std::string(1, static_cast<char>(value)), unassigned);
    if (!unassigned) {
        out += character;
        return;
    }
    // Two-byte UTF-8 form of the same number: \201 is 0x81, giving 0xC0 | 2 = 0xC2 and 0x80 | 1 =
    // 0x81.
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
}

}  // namespace

TStringLoader::TStringLoader(const std::string& fileName)
{
    // With this flag set, lookups return the built-in text without touching the ini file, and so
    // nothing is written back either.
    myIsLibrary = IsLibrary() || fileName.empty();
    try {
        if (fileName.empty()) {
            FMemIniFile = std::make_unique<TQVMemIniFile>("");
            return;
        }
        // Language files live under the user's data folder: what we create there is private.
        std::string folder = ExtractFileDir(fileName);
        // A bare file name has no folder part, and there is then nothing to create.
        if (!folder.empty() && !platform::ForceDirectories(folder))
            throw Exception("Unable to create directory " + folder);
        // Taken before the ini object is made, so that the introductory comment lines go only into
        // a file that was not there yet.
        bool exists = std::filesystem::exists(fileName);
        FMemIniFile = std::make_unique<TQVMemIniFile>(fileName, DetectCharacterEncoding(fileName, false));
        if (!exists) {
            FMemIniFile->WriteString("", ";Please see " + std::string(LanguagesPageURL) +
                                             " for details on how to perform or update translations", "");
            FMemIniFile->WriteString("", ";", "");
        }
    } catch (const std::exception& e) {
        LogError(lvError, "Error creating string loader: ", &e);
        // A loader that failed to open its file stays usable: it serves built-in texts and writes
        // nothing. The ini object is replaced only if none was made, so the pointer is never null
        // after construction.
        writeBack = false;
        myIsLibrary = true;
        if (!FMemIniFile)
            FMemIniFile = std::make_unique<TQVMemIniFile>("");
    }
}

TStringLoader::~TStringLoader() = default;

void SetBadTextHandler(TBadTextHandler handler)
{
    BadTextHandler() = std::move(handler);
}

void ReportBadTextsOnce(std::function<void(const EUnescapeError&)> show)
{
    // The flag lives in the stored handler, hence mutable; installing the handler again starts
    // with a fresh flag. It is set before show runs, so a bad text met while the message is open
    // does not open a second one.
    SetBadTextHandler([show = std::move(show), reported = false](const EUnescapeError& e) mutable {
        if (reported)
            return;
        reported = true;
        // The lookup went through the current loader: its file holds the text.
        const EUnescapeError shown("The language file " + GetStringLoader().MemIniFile().FileName() +
                                   " holds a text that cannot be used; its English text is shown instead.\n\n" +
                                   e.Message());
        LogError(lvError, "", shown);
        show(shown);
    });
}

std::string TStringLoader::loadResourceStr(int index, std::string_view internalValue)
{
    // An index of -1 marks a text without an entry in the language file.
    if (myIsLibrary || index == -1)
        return std::string(internalValue);
    std::string key = Decimal(index);
    if (std::optional<std::string> value = FMemIniFile->TryReadString("global", key))
        return UnescapedOr(*value, internalValue);
    if (writeBack)
        writeBackValue("global", key, internalValue);
    return std::string(internalValue);
}

void TStringLoader::MakeUntranslatable(const void* instance, std::string_view property)
{
    // Entries are keyed by the instance's address, and property names are stored in upper case so
    // that the lookup ignores case.
    auto& names = FUntranslatables[instance];
    if (property == "*")
        names.clear();
    names.insert(AnsiUpperCase(property));
}

bool TStringLoader::IsUntranslatable(const void* instance, std::string_view property) const
{
    auto found = FUntranslatables.find(instance);
    return found != FUntranslatables.end() && found->second.count(AnsiUpperCase(property)) > 0;
}

std::string TStringLoader::LookupComponentText(const void* component, std::string_view keyName,
                                               std::string_view ownName, std::string_view property,
                                               std::string_view current)
{
    // An empty property has nothing to translate, except Hint, for which the file may supply a
    // text even when the component has none.
    if (IsUntranslatable(component, property) || myIsLibrary || (current.empty() && !AnsiSameText(property, "Hint")))
        return std::string(current);
    std::string key = std::string(keyName) + "." + std::string(property);
    if (std::optional<std::string> value = FMemIniFile->TryReadString(FSection, key))
        return UnescapedOr(*value, current);
    // Reading uses keyName but writing uses ownName, so the two may name different entries. A
    // component without a name of its own, or an empty Hint, adds nothing to the file.
    if (!current.empty() && !ownName.empty() && writeBack)
        writeBackValue(FSection, std::string(ownName) + "." + std::string(property), current);
    return std::string(current);
}

void TStringLoader::writeBackValue(std::string_view section, std::string_view name, std::string_view value)
{
    try {
        // Escaping keeps a value on one line and is undone by UnescapeText on reading: a line feed
        // is stored as the two characters \n. A loader without a file name keeps the value in
        // memory only.
        FMemIniFile->WriteString(section, name, EscapeText(value));
        // A file that did not decode cleanly is refused (and the refusal logged) by UpdateFile;
        // the translations it holds still serve, only adding to it stops.
        if (!FMemIniFile->FileName().empty() && !FMemIniFile->UpdateFile())
            writeBack = false;
    } catch (const std::exception& e) {
        LogError(lvWarning, "Error writing back value: ", &e);
        // Unlike a refused update, an exception also ends lookups: from here on this loader gives
        // built-in texts.
        writeBack = false;
        myIsLibrary = true;
    }
}

TStringLoader& GetStringLoader()
{
    // The reference stays valid only until SetStringLoader replaces the loader, which destroys the
    // old one.
    auto& loader = CurrentLoader();
    if (!loader)
        loader = std::make_unique<TStringLoader>("");
    return *loader;
}

void SetStringLoader(std::unique_ptr<TStringLoader> loader)
{
    CurrentLoader() = std::move(loader);
}

std::string LoadStr(int index, std::string_view defaultText)
{
    return GetStringLoader().loadResourceStr(index, defaultText);
}

std::string LoadStrFmt(int index, std::string_view defaultFormat, std::initializer_list<FormatArg> args)
{
    TStringLoader& loader = GetStringLoader();
    if (!loader.myIsLibrary) {
        try {
            return Format(loader.loadResourceStr(index, defaultFormat), args);
        } catch (const std::exception&) {
            // A translation that does not fit: the English text below.
        }
    }
    // The built-in format is tried after a failed translation, or at once when the loader does not
    // translate. If it fails too, the caller gets the raw format marked with its index, such as
    // "FormatErr(12):" and the text, instead of an exception.
    try {
        return Format(defaultFormat, args);
    } catch (const std::exception&) {
        return "FormatErr(" + Decimal(index) + "):" + std::string(defaultFormat);
    }
}

void FinalizeLoadStringsUnit()
{
    LogInfo("LoadStrings - finit");
    LogInfo("LoadStrings - finit - done");
}

std::string EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case 7: out += "\\a"; break;
        case 8: out += "\\b"; break;
        case 9: out += "\\t"; break;
        case 10: out += "\\n"; break;
        case 11: out += "\\v"; break;
        case 12: out += "\\f"; break;
        case 13: out += "\\r"; break;
        case 27: out += "\\e"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (static_cast<unsigned char>(c) < 32) {
                // Other control characters become exactly three octal digits, as UnescapeText
                // requires: 31 gives 0, 3 and 7, so \037. Bytes from 0x80 up are not below 32 and
                // pass unchanged, which leaves UTF-8 sequences intact.
                unsigned v = static_cast<unsigned char>(c);
                out += '\\';
                out += static_cast<char>('0' + (v >> 6));
                out += static_cast<char>('0' + ((v >> 3) & 7));
                out += static_cast<char>('0' + (v & 7));
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string UnescapeText(std::string_view text)
{
    // One character is consumed per step. Escape means a backslash was just read; Octal means one
    // or two digits of a number are in.
    enum { Normal, Escape, Octal } state = Normal;
    std::string out;
    out.reserve(text.size());
    unsigned octal = 0;
    int digits = 0;
    for (char c : text) {
        switch (state) {
        case Normal:
            if (c == '\\')
                state = Escape;
            else
                out += c;
            break;
        case Escape:
            state = Normal;
            switch (c) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'e': out += '\x1B'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            case '\\': out += '\\'; break;
            default:
                if (c >= '0' && c <= '7') {
                    state = Octal;
                    octal = static_cast<unsigned>(c - '0');
                    digits = 1;
                } else {
                    // An unknown escape is kept as written, backslash included: \q stays \q, and
                    // so does \8, as 8 is no octal digit.
                    out += '\\';
                    out += c;
                }
            }
            break;
        case Octal:
            if (c < '0' || c > '7')
                UnescapeFailure("\\OOO You must specify all 3 octal digits (Leading zeros are required)", text);
            // For \101 the value goes 1, 8, 65, which is the letter A. Three digits can reach 511,
            // so \400, being 256, is rejected below.
            octal = octal * 8 + static_cast<unsigned>(c - '0');
            if (++digits == 3) {
                if (octal > 255)
                    UnescapeFailure("\\OOO Maximum octal value is \\377:", text);
                AppendCodePoint(out, octal);
                state = Normal;
            }
            break;
        }
    }
    // Text that ends inside an escape is an error, whether after a lone backslash or after fewer
    // than three digits.
    if (state == Escape)
        UnescapeFailure("Trailing \\ needs to be followed by another \\ or 3 Octal digits", text);
    if (state == Octal)
        UnescapeFailure("\\OOO Expecting 3 trailing octal digits", text);
    return out;
}

}  // namespace kelvara
