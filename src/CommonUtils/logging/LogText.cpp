/*
 * Makes text fit for a log: AppendShowingControls cleans messages byte by byte in UTF-8,
 * ShowUnprintable shows dumps by UTF-16 unit, and WithCrLf evens out line ends. The first two copy
 * unchanged runs whole and write each replaced character through AppendCharacterCode, so both give
 * the same form of code.
 */
#include "CommonUtils/logging/LogText.h"

#include <QString>

namespace kelvara {

namespace {

// Writes the low 16 bits as four digits: 0x1B becomes "[x001B]". The array has no terminating
// zero, hence the explicit length.
void AppendCharacterCode(std::string& out, unsigned code)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const char text[] = {'[', 'x', Hex[(code >> 12) & 15], Hex[(code >> 8) & 15], Hex[(code >> 4) & 15],
                         Hex[code & 15], ']'};
    out.append(text, sizeof text);
}

// Printable: letters but modifier letters, marks, numbers, punctuation, currency and math symbols,
// line and space separators, and the white-space controls.
bool IsPrintable(QChar c)
{
    switch (c.category()) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Other:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Uppercase:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Mark_NonSpacing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Math:
    case QChar::Separator_Line:
    case QChar::Separator_Space:
        return true;
    default: {
        // These controls share the category Other_Control with the unprintable ones, so only their
        // values tell them apart.
        const char16_t u = c.unicode();
        return u == 0x09 || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85;
    }
    }
}

}  // namespace

void AppendShowingControls(std::string& out, std::string_view text)
{
    // Bytes before done are already in out; those from done to i are an unchanged run still to be
    // copied. For "a\r\nb" the break at 1 copies "a", adds the continuation and sets done to 3.
    std::size_t done = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned code;
        std::size_t length = 1;
        if (c == '\r' || c == '\n') {
            // A line break of any form (CR LF, CR, LF) continues the entry on a line of its own.
            out.append(text.substr(done, i - done));
            out.append(LogContinuation);
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            done = i + 1;
            continue;
        }
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            code = c;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // UTF-8 writes U+0080 to U+009F as C2 and a byte equal to the code, so C2 85 is
            // U+0085.
            code = static_cast<unsigned char>(text[i + 1]);
            length = 2;
        } else if (c == 0xE2 && text.substr(i + 1, 1) == "\x80" && i + 2 < text.size() &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // E2 80 A8 gives 0x2000 + 0x28 = 0x2028.
            code = 0x2000 + (static_cast<unsigned char>(text[i + 2]) - 0x80);
            length = 3;
        } else {
            continue;
        }
        out.append(text.substr(done, i - done));
        AppendCharacterCode(out, code);
        i += length - 1;
        done = i + 1;
    }
    out.append(text.substr(done));
}

std::string ShowUnprintable(const std::string& bytes)
{
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string out;
    out.reserve(bytes.size());
    qsizetype printableFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The two halves of a surrogate pair are judged singly and neither is printable, so
        // U+1F600 comes out as "[xD83D][xDE00]".
        if (!IsPrintable(text[i])) {
            out += text.mid(printableFrom, i - printableFrom).toStdString();
            AppendCharacterCode(out, text[i].unicode());
            printableFrom = i + 1;
        }
    }
    out += text.mid(printableFrom).toStdString();
    return out;
}

std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only an LF without a CR before it gets one, so existing CR LF pairs are not doubled.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

}  // namespace kelvara
