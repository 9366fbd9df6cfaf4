#include "shell/RtfReader.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "CommonUtils/text/QVMemIniFile.h"
#include "platform/Encoding.h"
#include "platform/FileStream.h"

namespace kelvara {

using platform::TEncoding;

namespace {

constexpr std::string_view RtfSignature = "{\\rtf";
// The format's limits for a control word; longer names are read to their end and ignored, longer
// parameters keep their first digits.
constexpr std::size_t MaxWordLength = 32;
constexpr int MaxParameterDigits = 10;
constexpr int DefaultCodePage = 1252;

// Destinations whose text is not part of the body; one marked \* is skipped whatever its name.
constexpr std::string_view SkippedDestinations[] = {
    "annotation", "atnauthor",  "atnid",     "author",     "bkmkend",   "bkmkstart", "colortbl",
    "comment",    "datastore",  "doccomm",   "falt",       "filetbl",   "fldinst",   "fonttbl",
    "footer",     "footerf",    "footerl",   "footerr",    "footnote",  "header",    "headerf",
    "headerl",    "headerr",    "info",      "keywords",   "listoverridetable",      "listtable",
    "nonshppict", "object",     "objdata",   "operator",   "pict",      "private",   "revtbl",
    "rsidtbl",    "shp",        "stylesheet", "subject",   "tc",        "title",     "xe",
    "xmlnstbl"};

// Control words that stand for one character.
struct SpecialCharacter {
    std::string_view word;
    char16_t character;
};
constexpr SpecialCharacter SpecialCharacters[] = {
    {"tab", u'\t'},        {"cell", u'\t'},       {"nestcell", u'\t'},    {"line", u'\u2028'},
    {"emdash", u'\u2014'}, {"endash", u'\u2013'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'},
    {"qmspace", u'\u2005'}, {"bullet", u'\u2022'}, {"lquote", u'\u2018'}, {"rquote", u'\u2019'},
    {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"zwj", u'\u200D'}, {"zwnj", u'\u200C'},
    {"ltrmark", u'\u200E'}, {"rtlmark", u'\u200F'}};

constexpr std::string_view ParagraphBreaks[] = {"par", "sect", "page", "row", "nestrow"};

// Every kind of underline shows as one; \ulnone and a parameter of 0 end it (\ulc is its colour).
constexpr std::string_view Underlines[] = {"ul",      "uld",       "uldash",     "uldashd",   "uldashdd",
                                           "uldb",    "ulhwave",   "ulldash",    "ulth",      "ulthd",
                                           "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave",
                                           "ulw",     "ulwave"};

template <typename Range>
bool Contains(const Range& words, std::string_view word)
{
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What a group sets; a closing brace restores the enclosing group's.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hidden = false;   // \v
    bool skipped = false;  // inside a destination without body text
    int fallbackLength = 1;  // \ucN: characters that follow \uN for readers without Unicode
};

class RtfParser {
public:
    RtfParser(std::string_view rtf, QTextDocument& document) : in_(rtf), cursor_(&document) {}

    void Run()
    {
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
            case '{': OpenGroup(); break;
            case '}': CloseGroup(); break;
            case '\\': Backslash(); break;
            case '\r':
            case '\n': break;  // line ends in the file are not text
            default:
                groupStart_ = false;
                if (!ConsumeFallback()) Text(c);
            }
        }
        Flush();
    }

private:
    bool Showing() const { return overflow_ == 0 && !state_.skipped && !state_.hidden; }

    // A token that stands in for the character of the \uN before it is dropped.
    bool ConsumeFallback()
    {
        if (fallbackLeft_ == 0) return false;
        --fallbackLeft_;
        return true;
    }

    void OpenGroup()
    {
        Flush();
        fallbackLeft_ = 0;
        groupStart_ = false;
        starred_ = false;
        if (overflow_ > 0 || outer_.size() >= static_cast<std::size_t>(TRtfReader::MaxGroupDepth)) {
            ++overflow_;
            return;
        }
        outer_.push_back(state_);
        groupStart_ = true;
    }

    void CloseGroup()
    {
        Flush();
        fallbackLeft_ = 0;
        groupStart_ = false;
        starred_ = false;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (outer_.empty()) return;  // one brace too many
        state_ = outer_.back();
        outer_.pop_back();
    }

    void Backslash()
    {
        if (pos_ >= in_.size()) return;
        if (!IsLetter(in_[pos_])) {
            ControlSymbol(in_[pos_++]);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        bool negative = false;
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        bool hasParameter = false;
        long long value = 0;
        for (int digits = 0; pos_ < in_.size() && IsDigit(in_[pos_]); ++pos_, ++digits) {
            hasParameter = true;
            if (digits < MaxParameterDigits) value = value * 10 + (in_[pos_] - '0');
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
        if (negative) value = -value;
        value = std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        if (word.size() <= MaxWordLength) ControlWord(word, hasParameter, static_cast<int>(value));
    }

    void ControlSymbol(char c)
    {
        if (c == '*') {
            starred_ = groupStart_;
            return;
        }
        groupStart_ = false;
        starred_ = false;
        if (c == '\'') {
            if (pos_ + 1 >= in_.size()) {
                pos_ = in_.size();
                return;
            }
            const int high = HexValue(in_[pos_]);
            const int low = HexValue(in_[pos_ + 1]);
            if (high < 0 || low < 0) return;
            pos_ += 2;
            if (!ConsumeFallback()) Byte(static_cast<char>(high * 16 + low));
            return;
        }
        if (ConsumeFallback()) return;
        switch (c) {
        case '\\':
        case '{':
        case '}': Text(c); break;
        case '~': Character(u'\u00A0'); break;
        case '_': Character(u'\u2011'); break;
        case '\r':
        case '\n': Paragraph(); break;
        default: break;  // \- optional hyphen, \: index entry, \| formula: nothing to show
        }
    }

    void ControlWord(std::string_view word, bool hasParameter, int parameter)
    {
        const bool atGroupStart = std::exchange(groupStart_, false);
        const bool starred = std::exchange(starred_, false);
        if (word == "bin") {  // binary data of the given length follows
            const std::size_t length = hasParameter && parameter > 0 ? static_cast<std::size_t>(parameter) : 0;
            pos_ += std::min(length, in_.size() - pos_);
            return;
        }
        if (ConsumeFallback()) return;
        if (atGroupStart && (starred || Contains(SkippedDestinations, word))) {
            Flush();
            state_.skipped = true;
            return;
        }
        if (overflow_ > 0 || state_.skipped) return;
        const bool on = !hasParameter || parameter != 0;
        if (word == "u") {
            if (hasParameter) {
                // Values above 32767 are written negative.
                const int unit = parameter < 0 ? parameter + 65536 : parameter;
                if (unit >= 0 && unit <= 0xFFFF) Character(static_cast<char16_t>(unit));
            }
            fallbackLeft_ = state_.fallbackLength;
        } else if (word == "uc") {
            state_.fallbackLength = hasParameter ? std::max(parameter, 0) : 1;
        } else if (Contains(ParagraphBreaks, word)) {
            Paragraph();
        } else if (const auto special = std::find_if(std::begin(SpecialCharacters), std::end(SpecialCharacters),
                                                     [&](const SpecialCharacter& s) { return s.word == word; });
                   special != std::end(SpecialCharacters)) {
            Character(special->character);
        } else if (word == "b") {
            SetFormat(state_.bold, on);
        } else if (word == "i") {
            SetFormat(state_.italic, on);
        } else if (word == "v") {
            SetFormat(state_.hidden, on);
        } else if (Contains(Underlines, word)) {
            SetFormat(state_.underline, on);
        } else if (word == "ulnone") {
            SetFormat(state_.underline, false);
        } else if (word == "plain") {
            Flush();
            state_.bold = state_.italic = state_.underline = state_.hidden = false;
        } else if (word == "ansicpg") {
            SetCodePage(parameter);
        } else if (word == "ansi") {
            SetCodePage(DefaultCodePage);
        } else if (word == "mac") {
            SetCodePage(10000);
        } else if (word == "pc") {
            SetCodePage(437);
        } else if (word == "pca") {
            SetCodePage(850);
        }
    }

    void SetFormat(bool& flag, bool value)
    {
        Flush();
        flag = value;
    }

    // Unknown code pages, and those whose bytes are not read one by one, keep the one in force.
    void SetCodePage(int codePage)
    {
        if (codePage <= 0 || codePage == TEncoding::CP_UTF16LE || codePage == TEncoding::CP_UTF16BE) return;
        if (!TEncoding::IsCodePageInstalled(codePage)) return;
        FlushBytes();
        codePage_ = &TEncoding::GetEncoding(codePage);
    }

    void Text(char c)
    {
        if (!Showing()) return;
        if (static_cast<unsigned char>(c) >= 0x80) {
            bytes_.push_back(c);  // 8-bit text is in the document's code page like \'hh
        } else if (c == '\t') {
            Character(u'\t');
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            Character(static_cast<char16_t>(c));
        }
    }

    void Byte(char b)
    {
        if (Showing()) bytes_.push_back(b);
    }

    void Character(char16_t c)
    {
        if (!Showing()) return;
        FlushBytes();
        run_.append(QChar(c));
    }

    void Paragraph()
    {
        if (!Showing()) return;
        Flush();
        cursor_.insertBlock();
    }

    // Bytes are decoded together: in a double-byte code page one character takes two \'hh.
    void FlushBytes()
    {
        if (bytes_.empty()) return;
        run_ += QString::fromStdString(codePage_->GetString(bytes_));
        bytes_.clear();
    }

    // Inserts the text gathered in the format in force; called before the format changes.
    void Flush()
    {
        FlushBytes();
        if (run_.isEmpty()) return;
        QTextCharFormat format;
        format.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state_.italic);
        format.setFontUnderline(state_.underline);
        cursor_.insertText(run_, format);
        run_.clear();
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    QTextCursor cursor_;
    GroupState state_;
    std::vector<GroupState> outer_;  // the enclosing groups' states, at most MaxGroupDepth
    int overflow_ = 0;               // groups open beyond the bound; their content is left out
    bool groupStart_ = false;        // just after "{", where a destination is named
    bool starred_ = false;           // "\*" at the start of the group
    int fallbackLeft_ = 0;           // characters after \uN still to drop
    const TEncoding* codePage_ = &TEncoding::GetEncoding(DefaultCodePage);
    std::string bytes_;  // code-page bytes not decoded yet
    QString run_;        // text not inserted yet, all in the format in force
};

}  // namespace

bool TRtfReader::IsRtf(std::string_view bytes)
{
    return bytes.substr(0, RtfSignature.size()) == RtfSignature;
}

void TRtfReader::Read(std::string_view rtf, QTextDocument& document)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    RtfParser(rtf, document).Run();
    document.setUndoRedoEnabled(undo);
}

void LoadRichTextFile(const std::string& fileName, QTextDocument& document, std::int64_t maxBytes)
{
    const std::string bytes = platform::ReadRegularFile(fileName, maxBytes);
    if (TRtfReader::IsRtf(bytes)) {
        TRtfReader::Read(bytes, document);
        return;
    }
    const TEncoding* encoding = nullptr;
    bool lossy = false;
    // A text document takes a lone CR for a paragraph end as well, so CR LF would make two.
    QString text = QString::fromStdString(DecodeTextFile(bytes, encoding, lossy));
    document.setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
}

}  // namespace kelvara
