/*
 * Escapes UTF-8 text for HTML by decoding it to code points first, so a character, not each of its
 * bytes, gets one reference.
 */
#include "chart/HtmlText.h"

#include <QList>
#include <QString>

namespace kelvara {

std::string HtmlText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // toUcs4 joins surrogate pairs, so a character above U+FFFF gives one number, not two.
    const QList<uint> codePoints =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4();
    for (const uint c : codePoints) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += "&#" + std::to_string(c) + ';';
            }
        }
    }
    return out;
}

}  // namespace kelvara
