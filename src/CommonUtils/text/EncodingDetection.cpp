#include "CommonUtils/text/EncodingDetection.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/text/CharsetDetector.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/text/QVMemIniFile.h"
#include "CommonUtils/logging/SplashMessage.h"
#include "platform/Conversions.h"
#include "platform/Encoding.h"
#include "platform/FileStream.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"

namespace kelvara {

using platform::TEncoding;

namespace {

constexpr const char* Section = "CodePages";
// The size and time of the file whose code page was detected: a file replaced since then is
// detected afresh. Entries without one (written by hand, or before stamps were kept) stand.
constexpr const char* StampSection = "FileStamps";

std::string FileStamp(const std::string& fileName)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec)
        return "";
    const auto time = std::filesystem::last_write_time(fileName, ec);
    if (ec)
        return "";
    return std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

// A file name as a key of the cache. A key ends at "=", loses blanks around it and is a comment
// when it begins with ";", and a line break ends the line: such characters are written as "%"
// and two hexadecimal digits, and so is "%" itself, so that every name has a key of its own.
// Other names are their own keys, as in caches written before.
std::string CacheKey(std::string_view fileName)
{
    std::string key;
    for (size_t i = 0; i < fileName.size(); ++i) {
        const auto c = static_cast<unsigned char>(fileName[i]);
        const bool edge = i == 0 || i + 1 == fileName.size();
        if (c < 0x20 || c == '=' || c == '%' || (c == ' ' && edge) || (c == ';' && i == 0)) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            key += '%';
            key += Hex[c >> 4];
            key += Hex[c & 0xF];
        } else {
            key += static_cast<char>(c);
        }
    }
    return key;
}

bool HoldsNonAscii(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Files that detection gets wrong; their code page is known.
bool IsHardCodedArabic(const std::string& key)
{
    return AnsiSameText(key, "arabic.ini") || AnsiSameText(key, "AR.ini");
}

bool IsConsoleProgram()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || !app->inherits("QGuiApplication");
}

// Closes the splash notice on every way out.
struct SplashGuard {
    bool shown = false;
    ~SplashGuard()
    {
        if (shown)
            CloseSplashMessage();
    }
};

// "encodings.cfg": the code page detected for each language file of its folder, with the file's
// stamp then. It only saves detection time: one that cannot be read or written is logged, and
// detection answers. Read, it keeps one right entry per file: a line that is no entry, a code page
// that is negative or has no converter here, a second entry for a file, bytes that are not UTF-8
// or anything else it should not hold make it damaged, and a damaged cache is written anew from
// its right entries.
class TCodePageCache {
public:
    explicit TCodePageCache(std::string path) : path_(std::move(path)), entries_("")
    {
        entries_.SetCaseSensitive(true);  // file names are
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ec)))
            return;
        try {
            const TQVMemIniFile file(path_, &TEncoding::ANSI());
            damaged_ = file.Lossy();
            Take(file);
        } catch (const std::exception& e) {
            TLogger::GetLogger()->log("Cannot read the language codepage cache, so it is not used: " +
                                          std::string(e.what()), llWarn);
        }
    }

    // The code page cached for the file, unless the file changed since it was detected.
    std::optional<int> Find(const std::string& key, const std::string& stamp) const
    {
        const std::optional<std::string> cached = entries_.TryReadString(Section, key);
        if (!cached)
            return std::nullopt;
        const std::string cachedStamp = entries_.ReadString(StampSection, key, "");
        if (!cachedStamp.empty() && !stamp.empty() && cachedStamp != stamp) {
            TLogger::GetLogger()->log("DetectCharacterEncoding: " + key + " changed since its codepage was cached",
                                      llInfo);
            return std::nullopt;
        }
        return StrToInt(*cached);
    }

    // Records the file's code page; the file is written when that changed it or it was damaged.
    void Store(const std::string& key, int codePage, const std::string& stamp)
    {
        const std::string value = std::to_string(codePage);
        if (entries_.TryReadString(Section, key) != value) {
            entries_.WriteString(Section, key, value);
            changed_ = true;
        }
        const std::optional<std::string> cachedStamp = entries_.TryReadString(StampSection, key);
        if (stamp.empty() && cachedStamp) {
            entries_.DeleteKey(StampSection, key);
            changed_ = true;
        } else if (!stamp.empty() && cachedStamp != stamp) {
            entries_.WriteString(StampSection, key, stamp);
            changed_ = true;
        }
        Save();
    }

    // Writes the file when it changed or was read damaged. A failure is logged: the next start
    // detects again.
    void Save()
    {
        if (!changed_ && !damaged_)
            return;
        TLogger* log = TLogger::GetLogger();
        log->log("saving language codepage to: " + path_, llInfo);
        try {
            entries_.Rename(path_, false);
            entries_.UpdateFile();
            changed_ = damaged_ = false;
        } catch (const std::exception& e) {
            log->log("Cannot save the language codepage cache: " + std::string(e.what()), llWarn);
        }
    }

private:
    // A key as the cache writes them: before an "=", not a comment.
    static bool IsKey(const std::string& line, size_t eq)
    {
        return eq != std::string::npos && eq > 0 && line[0] != ';';
    }

    // Whether the line held only bytes that decoded (a damaged name would never match).
    static bool Decoded(const std::string& line) { return line.find("\xEF\xBF\xBD") == std::string::npos; }

    // The right entries of what was read.
    void Take(const TQVMemIniFile& file)
    {
        TQVMemIniFile::TStrings names;
        file.ReadSections(names);
        std::set<std::string> seen;
        for (const std::string& name : names) {
            // A section twice: the second is not read.
            if ((!AnsiSameText(name, Section) && !AnsiSameText(name, StampSection)) ||
                !seen.insert(AnsiUpperCase(name)).second)
                damaged_ = true;
        }

        TQVMemIniFile::TStrings lines;
        file.ReadSectionValues(Section, lines);
        for (const std::string& line : lines) {
            const size_t eq = line.find('=');
            int codePage = -1;
            const std::string key = line.substr(0, eq);
            const bool right = IsKey(line, eq) && Decoded(line) &&
                               TryStrToInt(Trim(std::string_view(line).substr(eq + 1)), codePage) &&
                               (codePage == 0 || (codePage > 0 && TEncoding::IsCodePageInstalled(codePage))) &&
                               !entries_.TryReadString(Section, key);
            if (!right) {
                damaged_ = true;
                continue;
            }
            entries_.WriteString(Section, key, std::to_string(codePage));
        }
        file.ReadSectionValues(StampSection, lines);
        for (const std::string& line : lines) {
            const size_t eq = line.find('=');
            const std::string key = line.substr(0, eq);
            const bool right = IsKey(line, eq) && Decoded(line) && entries_.TryReadString(Section, key) &&
                               !entries_.TryReadString(StampSection, key) && eq + 1 < line.size();
            if (!right) {
                damaged_ = true;
                continue;
            }
            entries_.WriteString(StampSection, key, line.substr(eq + 1));
        }
    }

    std::string path_;
    TQVMemIniFile entries_;  // no file of its own until saved: one read damaged is written anew
    bool damaged_ = false;
    bool changed_ = false;
};

}  // namespace

const TEncoding* DetectCharacterEncoding(const std::string& fileName, bool forceDetection)
{
    TLogger* log = TLogger::GetLogger();
    const std::string cfg = ExtractFilePath(fileName) + "encodings.cfg";
    const std::string key = ExtractFileName(fileName);
    const std::string cacheKey = CacheKey(key);

    std::optional<std::string> bytes;  // none: no such file
    if (std::filesystem::exists(fileName))
        bytes = platform::ReadRegularFile(fileName);

    // A mark says how the file is written, whatever was cached or would be guessed.
    if (const TEncoding* marked = bytes ? EncodingOfByteOrderMark(*bytes) : nullptr) {
        log->log("DetectCharacterEncoding returning codepage %d of the byte-order mark", {marked->CodePage()}, llNone);
        return marked;
    }

    const std::string stamp = FileStamp(fileName);
    TCodePageCache cache(cfg);
    // Text in another encoding is almost never valid UTF-8 once it holds a non-ASCII character,
    // while a detector may take a UTF-8 file with a few of them for a code page: the rule comes
    // first, also before a code page cached for the file, which is then put right.
    if (bytes && HoldsNonAscii(*bytes) && platform::IsValidUtf8(*bytes)) {
        log->log("DetectCharacterEncoding: " + key + " is UTF-8", llInfo);
        cache.Store(cacheKey, TEncoding::CP_UTF8, stamp);
        return &TEncoding::ANSI();  // without a mark, as written
    }
    if (!forceDetection) {
        if (const std::optional<int> cached = cache.Find(cacheKey, stamp)) {
            log->log("DetectCharacterEncoding returning cached codepage %d", {*cached}, llNone);
            cache.Save();
            return &TEncoding::GetEncoding(*cached);
        }
    }

    SplashGuard splash;
    if (!IsConsoleProgram()) {
        ShowSplashMessage("Detecting language charset for \"" + key +
                          "\". This may take a couple minutes, but is only done once per language.");
        splash.shown = true;
    }
    log->log("DetectCharacterEncoding Starting for file " + fileName, llInfo);

    int codePage;
    const TEncoding* result = nullptr;
    if (IsHardCodedArabic(key)) {
        codePage = 1256;
        log->log("DetectCharacterEncoding returning hard coded codepage %d", {codePage}, llNone);
        result = &TEncoding::GetEncoding(codePage);
    } else {
        log->log("  loading from file " + fileName, llInfo);
        if (!bytes)
            return nullptr;
        log->log("  loaded %d characters", {bytes->size()}, llInfo);
        TCharsetDetection detected = DetectCharset(*bytes);
        log->log("  handled", llInfo);
        log->log("  returning", llInfo);
        codePage = detected.CodePage;
        const auto args = {FormatArg(key), FormatArg(detected.Charset), FormatArg(detected.Language),
                           FormatArg(codePage)};
        if (codePage > 0 && TEncoding::IsCodePageInstalled(codePage)) {
            log->log("CharsetDetector: file %s -> %s (language: %s) CodePage: %d", args, llDebug);
            result = &TEncoding::GetEncoding(codePage);
        } else if (codePage == 0) {
            log->log("CharsetDetector: file %s -> %s (language: %s) CodePage: %d", args, llDebug);
            result = TEncoding::IsCodePageInstalled(TEncoding::CP_USASCII) ? &TEncoding::ASCII()
                                                                          : &TEncoding::GetEncoding(437);
        } else if (codePage < 0) {
            log->log("CharsetDetector: file %s -> FAILED %s (language: %s) CodePage: %d", args, llError);
            // Read as any file without a mark is (ANSI, here UTF-8, when it is valid UTF-8, else
            // Windows-1252), and cached so: detecting again would fail again.
            codePage = platform::IsValidUtf8(*bytes) ? TEncoding::CP_ACP : 1252;
            log->log("DetectCharacterEncoding reading %s as codepage %d", {key, codePage}, llWarn);
            result = &TEncoding::GetEncoding(codePage);
        } else {
            log->log("CharsetDetector: file %s -> INVALID %s (language: %s) CodePage: %d", args, llWarn);
            result = &TEncoding::GetEncoding(codePage);  // raises: no converter
        }
    }

    cache.Store(cacheKey, codePage, stamp);
    log->log("DetectCharacterEncoding done", llInfo);
    return result;
}

}  // namespace kelvara
