#include "CommonUtils/text/EncodingDetection.h"

#include <QCoreApplication>

#include <filesystem>

#include "CommonUtils/text/CharsetDetector.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/text/QVMemIniFile.h"
#include "CommonUtils/logging/SplashMessage.h"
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

// The encoding the file's byte-order mark names; nullptr without a mark, or when the file cannot
// be read (its reader reports that).
const TEncoding* MarkedEncoding(const std::string& fileName)
{
    try {
        return std::filesystem::exists(fileName) ? EncodingOfByteOrderMark(platform::ReadRegularFile(fileName))
                                                 : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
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

}  // namespace

const TEncoding* DetectCharacterEncoding(const std::string& fileName, bool forceDetection)
{
    TLogger* log = TLogger::GetLogger();
    const std::string cfg = ExtractFilePath(fileName) + "encodings.cfg";
    const std::string key = ExtractFileName(fileName);

    // A mark says how the file is written, whatever was cached or would be guessed.
    if (const TEncoding* marked = MarkedEncoding(fileName)) {
        log->log("DetectCharacterEncoding returning codepage %d of the byte-order mark", {marked->CodePage()}, llNone);
        return marked;
    }

    const std::string stamp = FileStamp(fileName);
    if (!forceDetection && std::filesystem::exists(cfg)) {
        const TQVMemIniFile cache(cfg);
        const int cached = cache.ReadInteger(Section, key, -1);
        const std::string cachedStamp = cache.ReadString(StampSection, key, "");
        if (cached >= 0 && !cachedStamp.empty() && !stamp.empty() && cachedStamp != stamp) {
            log->log("DetectCharacterEncoding: " + key + " changed since its codepage was cached", llInfo);
        } else if (cached >= 0) {
            log->log("DetectCharacterEncoding returning cached codepage %d", {cached}, llNone);
            return &TEncoding::GetEncoding(cached);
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
        if (!std::filesystem::exists(fileName))
            return nullptr;
        std::string bytes = platform::ReadRegularFile(fileName);
        log->log("  loaded %d characters", {bytes.size()}, llInfo);
        TCharsetDetection detected = DetectCharset(bytes);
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
        } else {
            log->log("CharsetDetector: file %s -> INVALID %s (language: %s) CodePage: %d", args, llWarn);
            result = &TEncoding::GetEncoding(codePage);  // raises: no converter
        }
    }

    log->log("saving language codepage to: " + cfg, llInfo);
    TQVMemIniFile cache(cfg);
    cache.WriteString(Section, key, std::to_string(codePage));
    if (!stamp.empty())
        cache.WriteString(StampSection, key, stamp);
    cache.UpdateFile();
    log->log("DetectCharacterEncoding done", llInfo);
    return result;
}

}  // namespace kelvara
