/*
 * Maps and compares UTF-8 text without regard to case. In the mapping functions a single byte of
 * 0x80 or more sends the whole text through QString and Qt's Unicode mapping; pure ASCII stays on
 * bytes. CompareText stands apart: it folds ASCII letters and never converts.
 */
#include "platform/TextCase.h"

#include <QString>

#include <algorithm>

namespace kelvara {

namespace {

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ToStd(const QString& s)
{
    QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString ToQt(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

std::string AnsiUpperCase(std::string_view text)
{
    // The Unicode mapping can change the number of characters: "ß" becomes "SS".
    if (!IsAscii(text))
        return ToStd(ToQt(text).toUpper());
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return result;
}

std::string AnsiLowerCase(std::string_view text)
{
    if (!IsAscii(text))
        return ToStd(ToQt(text).toLower());
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return result;
}

int CompareText(std::string_view a, std::string_view b)
{
    // Unsigned, so that bytes from 0x80 up sort after ASCII. "a" against "_" gives 65 - 95 = -30.
    auto up = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c); };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = up(a[i]) - up(b[i]);
        if (d != 0) return d;
    }
    // With equal beginnings the shorter text comes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool AnsiSameText(std::string_view a, std::string_view b)
{
    if (a == b) return true;  // the usual case
    // ASCII case forms keep their length, so unequal sizes settle the answer without a scan.
    if (IsAscii(a) && IsAscii(b))
        return a.size() == b.size() && CompareText(a, b) == 0;
    return ToQt(a).compare(ToQt(b), Qt::CaseInsensitive) == 0;
}

bool AnsiStartsText(std::string_view prefix, std::string_view text)
{
    if (IsAscii(prefix) && IsAscii(text))
        return text.size() >= prefix.size() && CompareText(text.substr(0, prefix.size()), prefix) == 0;
    return ToQt(text).startsWith(ToQt(prefix), Qt::CaseInsensitive);
}

bool AnsiContainsText(std::string_view text, std::string_view part)
{
    // Both sides are mapped in full, so "Straße" contains "ss" (STRASSE, SS). An empty part is
    // found in every text.
    return AnsiUpperCase(text).find(AnsiUpperCase(part)) != std::string::npos;
}

std::string_view LeftChars(std::string_view text, std::size_t count)
{
    // A character is a lead byte and at most the continuation bytes it announces; a stray
    // continuation byte counts as a character of its own, so a cut also bounds the bytes of text
    // that is not valid UTF-8.
    std::size_t end = 0;
    for (; end < text.size() && count > 0; --count) {
        const auto lead = static_cast<unsigned char>(text[end++]);
        // The lead byte announces the continuation bytes: "€" (E2 82 AC) announces 2, so a count
        // of 1 ends at byte 3. A sequence broken off early ends at the first byte that does not
        // continue it.
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        for (int i = 0; i < more && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++i)
            ++end;
    }
    // A view into the caller's bytes, valid only as long as they are.
    return text.substr(0, end);
}

}  // namespace kelvara
