#include "mailhost/EmlMessage.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/Encoding.h"
#include "platform/FileStream.h"
#include "platform/TextCase.h"

namespace kelvara::mailhost {

namespace {

[[noreturn]] void Fail(const std::string& fileName, const std::string& reason)
{
    throw EEmlError("\"" + fileName + "\" is not a readable e-mail message: " + reason);
}

void InitGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

// The "From sender date" line that begins a message in a mailbox file (not a "From :" field).
bool IsMailboxSeparator(std::string_view line)
{
    if (!line.starts_with("From ")) return false;
    const std::size_t next = line.find_first_not_of(" \t", 4);
    return next != std::string_view::npos && line[next] != ':';
}

// ---- encoded words (RFC 2047): GMime decodes them, but leniently (an unknown charset, broken
// base64 or bytes invalid in their charset come out as something). Each word of a field is
// checked here first, so that such a word is shown as it stands instead of garbled.

std::optional<std::string> DecodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    int bits = 0;
    unsigned value = 0;
    std::size_t padding = 0;
    for (char c : text) {
        int digit;
        if (c >= 'A' && c <= 'Z') digit = c - 'A';
        else if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9') digit = c - '0' + 52;
        else if (c == '+') digit = 62;
        else if (c == '/') digit = 63;
        else if (c == '=') {
            ++padding;
            continue;
        } else return std::nullopt;
        if (padding) return std::nullopt;  // data after padding
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    if (padding > 2) return std::nullopt;
    return out;
}

std::optional<std::string> DecodeQ(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = g_ascii_xdigit_value(text[i + 1]);
            const int low = g_ascii_xdigit_value(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool ConvertsFrom(const std::string& charset, const std::string& bytes)
{
    iconv_t cd = g_mime_iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string input = bytes;
    char* in = input.data();
    std::size_t inLeft = input.size();
    bool ok = true;
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    g_mime_iconv_close(cd);
    return ok;
}

// The first encoded word of value from `from` on that cannot be decoded, as its place and length,
// or none. An encoded word holds no blanks, so each blank-free token is looked at once: when one
// "=?" of a token starts no encoded word, no later "=?" of that token does either.
std::optional<std::pair<std::size_t, std::size_t>> InvalidEncodedWord(std::string_view value, std::size_t from)
{
    std::size_t tokenStart = from;
    while (tokenStart < value.size()) {
        std::size_t tokenEnd = value.find_first_of(" \t\r\n", tokenStart);
        if (tokenEnd == std::string_view::npos) tokenEnd = value.size();
        const std::string_view token = value.substr(tokenStart, tokenEnd - tokenStart);
        for (std::size_t start = token.find("=?"); start != std::string_view::npos; start = token.find("=?", start)) {
            const std::size_t q1 = token.find('?', start + 2);
            const std::size_t q2 = q1 == std::string_view::npos ? q1 : token.find('?', q1 + 1);
            const std::size_t end = q2 == std::string_view::npos ? q2 : token.find("?=", q2 + 1);
            if (end == std::string_view::npos) break;  // plain text
            std::string charset(token.substr(start + 2, q1 - start - 2));
            charset = charset.substr(0, charset.find('*'));  // RFC 2231 language
            const std::string_view encoding = token.substr(q1 + 1, q2 - q1 - 1);
            const std::string_view text = token.substr(q2 + 1, end - q2 - 1);
            std::optional<std::string> bytes;
            if (AnsiSameText(encoding, "B")) bytes = DecodeBase64(text);
            else if (AnsiSameText(encoding, "Q")) bytes = DecodeQ(text);
            if (!bytes || charset.empty() || !ConvertsFrom(charset, *bytes)) {
                return std::pair{tokenStart + start, end + 2 - start};
            }
            start = end + 2;
        }
        tokenStart = tokenEnd + 1;
    }
    return std::nullopt;
}

// The encoded words of value decoded by decode (GMime's), except those that cannot be: they stay as
// they stand, as a mail program shows them, and the text on either side is decoded on its own,
// the blanks beside them kept.
template <class Decode>
std::string DecodeWords(std::string_view value, Decode decode)
{
    const auto decodePart = [&](std::string_view part) {
        const std::size_t start = part.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return std::string(part);
        const std::size_t end = part.find_last_not_of(" \t\r\n") + 1;
        return std::string(part.substr(0, start)) + decode(std::string(part.substr(start, end - start))) +
               std::string(part.substr(end));
    };
    std::string text;
    std::size_t done = 0;
    while (const auto word = InvalidEncodedWord(value, done)) {
        text += decodePart(value.substr(done, word->first - done));
        text += value.substr(word->first, word->second);
        done = word->first + word->second;
    }
    return text + decodePart(value.substr(done));
}

std::string DecodeText(const std::string& value)
{
    return DecodeWords(value, [](const std::string& part) {
        char* decoded = g_mime_utils_header_decode_text(nullptr, part.c_str());
        std::string text = decoded ? decoded : "";
        g_free(decoded);
        return text;
    });
}

// The address text without its comments (RFC 5322 CFWS), quoted strings kept as they are.
std::string WithoutComments(std::string_view text)
{
    std::string out;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (quoted || depth > 0)) {
            if (!depth) out.append(text.substr(i, 2));
            ++i;
        } else if (quoted) {
            out += c;
            if (c == '"') quoted = false;
        } else if (c == '(') {
            ++depth;
            out += depth == 1 ? " " : "";
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (!depth) {
            out += c;
            if (c == '"') quoted = true;
        }
    }
    return out;
}

// The words of a phrase: quoted strings unquoted, runs of blanks made one blank.
std::string PhraseText(std::string_view phrase)
{
    std::string out;
    bool quoted = false;
    bool blank = false;
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        const char c = phrase[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted && i + 1 < phrase.size()) {
            out += phrase[++i];
        } else if (!quoted && (IsBlank(c) || c == '\r' || c == '\n')) {
            blank = !out.empty();
            continue;
        } else {
            if (blank) out += ' ';
            out += c;
        }
        blank = false;
    }
    return out;
}

std::string DecodePhrase(const std::string& phrase)
{
    return DecodeWords(phrase, [](const std::string& part) {
        char* decoded = g_mime_utils_header_decode_phrase(nullptr, part.c_str());
        std::string text = decoded ? decoded : part;
        g_free(decoded);
        return text;
    });
}

// An address without the blanks that obsolete forms allow ("jdoe@test  . example").
std::string AddressText(std::string_view text)
{
    std::string address;
    for (char c : PhraseText(text)) {
        if (c != ' ') address += c;
    }
    return address;
}

// The display name of the first address of a From field (a group's name for a group), else its
// address; comments are no names.
std::string SenderNameOf(const std::string& from)
{
    const std::string text = WithoutComments(from);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && quoted) {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '<' || c == ':') {
            const std::string name = DecodePhrase(PhraseText(std::string_view(text).substr(0, i)));
            if (!name.empty() || c == ':') return name;
            std::string address = text.substr(i + 1, text.find('>', i) - i - 1);
            address = address.substr(address.rfind(':') + 1);  // an obsolete route "@host:" before it
            return PhraseText(address);
        } else if (c == ',') {
            return AddressText(std::string_view(text).substr(0, i));
        }
    }
    return AddressText(text);
}

std::optional<TDateTime> DateOf(std::string_view text)
{
    // GMime reads "09(comment):   55  :  06" as another time: comments and the blanks around the
    // time's colons go first.
    const std::string words = PhraseText(WithoutComments(text));
    std::string copy;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool besideColon = (i + 1 < words.size() && words[i + 1] == ':') || (!copy.empty() && copy.back() == ':');
        if (words[i] == ' ' && besideColon) continue;
        copy += words[i];
    }
    GDateTime* date = g_mime_utils_header_decode_date(copy.c_str());
    if (!date) return std::nullopt;
    const gint64 seconds = g_date_time_to_unix(date);
    g_date_time_unref(date);
    return UnixToDateTime(seconds);
}

}  // namespace

const std::string* EmlMessage::Field(std::string_view name) const
{
    for (const auto& [fieldName, value] : Fields) {
        if (AnsiSameText(fieldName, name)) return &value;
    }
    return nullptr;
}

EmlMessage ParseEml(const std::string& fileName, std::string_view bytes)
{
    if (bytes.empty()) Fail(fileName, "the file is empty");
    EmlMessage message;
    message.FileName = fileName;

    // The header block ends at the first empty line, or with the file: a message of header fields
    // alone is a message too.
    std::size_t pos = 0;
    bool first = true;
    while (pos < bytes.size()) {
        std::size_t eol = bytes.find('\n', pos);
        const std::size_t next = eol == std::string_view::npos ? bytes.size() : eol + 1;
        std::string_view line = bytes.substr(pos, (eol == std::string_view::npos ? bytes.size() : eol) - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = next;
        if (line.find('\0') != std::string_view::npos) Fail(fileName, "its header block holds NUL bytes");
        if (line.empty()) break;
        if (first && IsMailboxSeparator(line)) {
            first = false;
            continue;
        }
        first = false;
        message.TransportHeaders8.append(line).append("\r\n");
        if (IsBlank(line.front())) {
            if (message.Fields.empty()) Fail(fileName, "it begins with a continuation line instead of a header field");
            message.Fields.back().second.append(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);  // obsolete "Name :"
        const bool validName = colon != std::string_view::npos && !name.empty() &&
                               std::all_of(name.begin(), name.end(), [](char c) { return c > 32 && c < 127; });
        if (!validName) Fail(fileName, "a line of its header block is no header field (binary or not a message)");
        message.Fields.emplace_back(std::string(name), std::string(line.substr(colon + 1)));
    }

    for (auto& field : message.Fields) field.second = std::string(TrimBlanks(field.second));
    message.TransportHeaders = platform::AnsiTextToUtf8(message.TransportHeaders8);
    InitGMime();
    // Raw 8-bit text in the name and the subject is read as the headers' text is; encoded words are
    // ASCII and stay as they are.
    if (const std::string* from = message.Field("From")) {
        message.SenderName = SenderNameOf(platform::AnsiTextToUtf8(*from));
    }
    if (const std::string* subject = message.Field("Subject")) {
        message.Subject = DecodeText(platform::AnsiTextToUtf8(*subject));
    }
    if (const std::string* date = message.Field("Date")) message.SubmitTime = DateOf(*date);
    if (const std::string* received = message.Field("Received")) {
        const std::size_t semicolon = received->rfind(';');
        if (semicolon != std::string::npos) message.DeliveryTime = DateOf(std::string_view(*received).substr(semicolon + 1));
    }
    return message;
}

EmlMessage ReadEmlFile(const std::string& fileName)
{
    return ParseEml(fileName, platform::ReadRegularFile(fileName));
}

}  // namespace kelvara::mailhost
