// A reader of the rich text that release notes and licence files are written in, into a
// QTextDocument (Qt reads no RTF). It knows what such files hold: groups, paragraphs and line
// breaks, tabs and the common typographic characters, bold, italic and underline, hidden text,
// characters in the document's code page (\'hh and 8-bit text) and \uN with its fallback
// characters. Destinations that hold no body text (font and colour tables, style sheet, document
// information, pictures, headers, field instructions, anything marked \*) are skipped.
//
// Everything else is ignored, never an error: truncated or unbalanced input gives the text read so
// far, groups nested deeper than MaxGroupDepth are left out, and the cost is linear in the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QTextDocument;

namespace kelvara {

class TRtfReader {
public:
    static constexpr int MaxGroupDepth = 100;

    // Whether bytes begin as an RTF file does ("{\rtf", as rich-text boxes recognise it).
    static bool IsRtf(std::string_view bytes);
    // Replaces the document's content with the text and formatting of rtf.
    static void Read(std::string_view rtf, QTextDocument& document);
};

// Loads a file as a rich-text box does: RTF when it begins as RTF, else plain text decoded as
// language files are (byte-order mark, else UTF-8 when valid, else Windows-1252). The file is read
// through the bounded reader of outside files, at most maxBytes; raises EFOpenError naming the
// file and the reason.
void LoadRichTextFile(const std::string& fileName, QTextDocument& document, std::int64_t maxBytes);

}  // namespace kelvara
