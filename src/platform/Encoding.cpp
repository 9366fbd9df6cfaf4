#include "platform/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara::platform {

namespace {

struct CodePageName {
    int codePage;
    const char* converter;  // iconv's name
    std::initializer_list<const char*> aliases;  // charset names that mean this code page
};

// Windows code pages and the converter names that glibc's iconv knows them by.
const std::initializer_list<CodePageName>& CodePageTable()
{
    static const std::initializer_list<CodePageName> table = {
        {437, "CP437", {"IBM437"}},
        {850, "CP850", {"IBM850"}},
        {852, "CP852", {"IBM852"}},
        {855, "CP855", {"IBM855"}},
        {866, "CP866", {"IBM866"}},
        {874, "CP874", {"WINDOWS-874", "TIS-620"}},
        {932, "CP932", {"SHIFT_JIS", "SHIFT-JIS", "SJIS"}},
        {936, "CP936", {"GBK", "GB2312"}},
        {949, "CP949", {"KS_C_5601-1987", "UHC"}},
        {950, "CP950", {"BIG5"}},
        {1200, "UTF-16LE", {"UTF-16", "UTF-16LE"}},
        {1201, "UTF-16BE", {"UTF-16BE"}},
        {1250, "CP1250", {"WINDOWS-1250"}},
        {1251, "CP1251", {"WINDOWS-1251"}},
        {1252, "CP1252", {"WINDOWS-1252"}},
        {1253, "CP1253", {"WINDOWS-1253"}},
        {1254, "CP1254", {"WINDOWS-1254"}},
        {1255, "CP1255", {"WINDOWS-1255"}},
        {1256, "CP1256", {"WINDOWS-1256"}},
        {1257, "CP1257", {"WINDOWS-1257"}},
        {1258, "CP1258", {"WINDOWS-1258"}},
        {1361, "JOHAB", {"JOHAB"}},
        {10000, "MACINTOSH", {"MACINTOSH", "MAC"}},
        {10007, "MAC-CYRILLIC", {"MAC-CYRILLIC", "X-MAC-CYRILLIC"}},
        {10029, "MAC-CENTRALEUROPE", {"MAC-CENTRALEUROPE", "X-MAC-CE"}},
        {12000, "UTF-32LE", {"UTF-32", "UTF-32LE"}},
        {12001, "UTF-32BE", {"UTF-32BE"}},
        {20127, "ASCII", {"ASCII", "US-ASCII"}},
        {20866, "KOI8-R", {"KOI8-R"}},
        {21866, "KOI8-U", {"KOI8-U"}},
        {28591, "ISO-8859-1", {"ISO-8859-1", "LATIN1"}},
        {28592, "ISO-8859-2", {"ISO-8859-2"}},
        {28593, "ISO-8859-3", {"ISO-8859-3"}},
        {28594, "ISO-8859-4", {"ISO-8859-4"}},
        {28595, "ISO-8859-5", {"ISO-8859-5"}},
        {28596, "ISO-8859-6", {"ISO-8859-6"}},
        {28597, "ISO-8859-7", {"ISO-8859-7"}},
        {28598, "ISO-8859-8", {"ISO-8859-8"}},
        {28599, "ISO-8859-9", {"ISO-8859-9"}},
        {28600, "ISO-8859-10", {"ISO-8859-10"}},
        {28601, "ISO-8859-11", {"ISO-8859-11"}},
        {28603, "ISO-8859-13", {"ISO-8859-13"}},
        {28604, "ISO-8859-14", {"ISO-8859-14"}},
        {28605, "ISO-8859-15", {"ISO-8859-15"}},
        {28606, "ISO-8859-16", {"ISO-8859-16"}},
        {50220, "ISO-2022-JP", {"ISO-2022-JP"}},
        {50225, "ISO-2022-KR", {"ISO-2022-KR"}},
        {50227, "ISO-2022-CN", {"ISO-2022-CN"}},
        {51932, "EUC-JP", {"EUC-JP"}},
        {51936, "EUC-CN", {"EUC-CN"}},
        {51949, "EUC-KR", {"EUC-KR"}},
        {51950, "EUC-TW", {"EUC-TW", "X-EUC-TW"}},
        {54936, "GB18030", {"GB18030"}},
        {65001, "UTF-8", {"UTF-8", "UTF8"}},
    };
    return table;
}

const CodePageName* FindCodePage(int codePage)
{
    for (const auto& entry : CodePageTable())
        if (entry.codePage == codePage)
            return &entry;
    return nullptr;
}

class Converter {
public:
    Converter(const char* to, const char* from)
        : cd_(iconv_open(to, from)), stateful_(IsStateful(to) || IsStateful(from))
    {
    }
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input. onInvalid is called with the remaining input at an undecodable or
    // unrepresentable sequence; it answers the substitute to write and how many bytes to skip.
    // The output starts at outSize bytes and grows by doubling and is never shrunk in between, and iconv is handed the input in
    // windows of a few kilobytes (a sanitizer checks the whole range it is given on every call), so
    // the cost stays linear however many sequences are invalid.
    template <typename OnInvalid>
    std::string run(std::string_view input, OnInvalid onInvalid, size_t outSize)
    {
        std::string out(outSize, '\0');
        size_t used = 0;
        auto reserve = [&](size_t more) {
            if (out.size() - used < more)
                out.resize(std::max(out.size() * 2, used + more));
        };
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        constexpr size_t Window = 4096;
        while (inLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t window = std::min(inLeft, Window);
            size_t windowLeft = window;
            size_t r = iconv(cd_, &in, &windowLeft, &dst, &dstLeft);
            inLeft -= window - windowLeft;
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            if (errno == EINVAL && windowLeft < inLeft)
                continue;  // a sequence cut by the window's end: the next window starts with it
            // EILSEQ, or EINVAL for a sequence cut off at the end of the input.
            auto [substitute, skip] = onInvalid(std::string_view(in, inLeft));
            reserve(substitute.size());
            substitute.copy(out.data() + used, substitute.size());
            used += substitute.size();
            skip = std::max<size_t>(1, std::min(skip, inLeft));
            in += skip;
            inLeft -= skip;
            if (stateful_)
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
        }
        // Flush a stateful encoding's closing sequence.
        for (;;) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            size_t r = iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r == static_cast<size_t>(-1) && errno == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            break;
        }
        out.resize(used);
        if (out.capacity() > 2 * used + 64)
            out.shrink_to_fit();  // the text may be kept; its spare room need not be
        return out;
    }

private:
    // The ISO-2022 encodings are the only ones in the table with a shift state; a reset after each
    // invalid sequence would cost every other encoding a second call per bad byte.
    static bool IsStateful(std::string_view name) { return name.substr(0, 8) == "ISO-2022"; }

    iconv_t cd_;
    bool stateful_;
};

// The length of the UTF-8 sequence that starts s, or 1 for a byte that starts none.
size_t Utf8SequenceLength(std::string_view s)
{
    unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    for (size_t i = 1; i < n; ++i)
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return i;
    return n;
}

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

TEncoding::TEncoding(int codePage, std::string name, std::string preamble)
    : codePage_(codePage), name_(std::move(name)), preamble_(std::move(preamble))
{
}

std::string TEncoding::GetString(std::string_view bytes) const
{
    bool replaced = false;
    return GetString(bytes, replaced);
}

std::string TEncoding::GetString(std::string_view bytes, bool& replaced) const
{
    Converter cv("UTF-8", name_.c_str());
    if (!cv.ok())
        throw EEncodingError(Format("No converter for the encoding %s", {name_}));
    // A bad UTF-16 or UTF-32 code unit is skipped whole, so the text after it stays aligned.
    const size_t unit = codePage_ == CP_UTF16LE || codePage_ == CP_UTF16BE ? 2
                        : codePage_ == 12000 || codePage_ == 12001       ? 4
                                                                         : 1;
    replaced = false;
    // No byte gives more than three bytes of UTF-8 (a U+FFFD, or a character of the BMP), so the
    // first buffer is the last.
    return cv.run(
        bytes,
        [&](std::string_view) {
            replaced = true;
            return std::pair{ReplacementCharacter, unit};
        },
        bytes.size() * 3 + 16);
}

std::string TEncoding::GetBytes(std::string_view utf8) const
{
    Converter cv(name_.c_str(), "UTF-8");
    if (!cv.ok())
        throw EEncodingError(Format("No converter for the encoding %s", {name_}));
    std::string question;  // "?" in this encoding, made once on the first unmappable character
    return cv.run(utf8, [&](std::string_view rest) {
        if (question.empty()) {
            Converter q(name_.c_str(), "UTF-8");
            question = q.run("?", [](std::string_view) { return std::pair{std::string_view(), size_t{1}}; }, 16);
        }
        return std::pair{std::string_view(question), Utf8SequenceLength(rest)};
    }, utf8.size() + utf8.size() / 2 + 16);
}

std::size_t FirstInvalidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        // Runs of ASCII, the bulk of most texts, eight bytes at a time.
        std::uint64_t word;
        if (i + sizeof word <= s.size()) {
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += sizeof word;
                continue;
            }
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return i;
        if (i + n >= s.size())
            return i;
        for (size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return i;
        i += n + 1;
    }
    return std::string_view::npos;
}

bool IsValidUtf8(std::string_view s) { return FirstInvalidUtf8(s) == std::string_view::npos; }

const TEncoding& TEncoding::UTF8()
{
    static const TEncoding encoding(CP_UTF8, "UTF-8", "\xEF\xBB\xBF");
    return encoding;
}

const TEncoding& TEncoding::Unicode()
{
    static const TEncoding encoding(CP_UTF16LE, "UTF-16LE", "\xFF\xFE");
    return encoding;
}

const TEncoding& TEncoding::BigEndianUnicode()
{
    static const TEncoding encoding(CP_UTF16BE, "UTF-16BE", "\xFE\xFF");
    return encoding;
}

const TEncoding& TEncoding::ANSI()
{
    static const TEncoding encoding(CP_UTF8, "UTF-8", "");
    return encoding;
}

const TEncoding& TEncoding::ASCII()
{
    return GetEncoding(CP_USASCII);
}

bool TEncoding::IsCodePageInstalled(int codePage)
{
    if (codePage == CP_ACP)
        return true;
    const CodePageName* entry = FindCodePage(codePage);
    return entry && Converter(entry->converter, "UTF-8").ok();
}

const TEncoding& TEncoding::GetEncoding(int codePage)
{
    switch (codePage) {
    case CP_ACP: return ANSI();
    case CP_UTF8: return UTF8();
    case CP_UTF16LE: return Unicode();
    case CP_UTF16BE: return BigEndianUnicode();
    default: break;
    }
    static std::mutex lock;
    static std::map<int, std::unique_ptr<const TEncoding>> encodings;
    std::lock_guard guard(lock);
    auto found = encodings.find(codePage);
    if (found != encodings.end())
        return *found->second;
    if (!IsCodePageInstalled(codePage))
        throw EEncodingError(Format("Code page %d is not installed", {codePage}));
    const CodePageName* entry = FindCodePage(codePage);
    std::string preamble = codePage == 12000 ? std::string("\xFF\xFE\0\0", 4)
                           : codePage == 12001 ? std::string("\0\0\xFE\xFF", 4)
                                               : std::string();
    auto& slot = encodings[codePage];
    slot.reset(new TEncoding(codePage, entry->converter, std::move(preamble)));
    return *slot;
}

int TEncoding::CodePageOfCharset(std::string_view charset)
{
    for (const auto& entry : CodePageTable()) {
        if (CompareText(charset, entry.converter) == 0)
            return entry.codePage;
        for (const char* alias : entry.aliases)
            if (CompareText(charset, alias) == 0)
                return entry.codePage;
    }
    return -1;
}

std::string AnsiTextToUtf8(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? std::string(bytes) : TEncoding::GetEncoding(1252).GetString(bytes);
}

}  // namespace kelvara::platform
