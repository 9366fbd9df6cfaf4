/*
 * Keeps an INI file in memory as sections of text lines, so that comments, repeated keys and the
 * order of lines survive from reading to writing. Loading decodes the bytes, splits them into
 * lines and sorts these into sections. Reads and writes then go through two levels of hash maps,
 * section name to position and key to line, which lead to the first of several equal names.
 * Whatever shifts positions or changes how names are folded must rebuild these maps. Changes reach
 * the disk only through UpdateFile.
 */
#include "CommonUtils/text/QVMemIniFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <unordered_map>

#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/Conversions.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/TextCase.h"

namespace kelvara {

using platform::TEncoding;

namespace {

// The name part of a stored line: the text before the first "=", or "" without one.
std::string_view NamePart(std::string_view line)
{
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

// Only the first "=" separates, so "a=b=c" has the value "b=c". A line without "=" gives "", just
// as "a=" does.
std::string_view ValuePart(std::string_view line)
{
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Reads the whole text or fails: "1.5x" is no number. With "," as separator "1,5" becomes "1.5"
// for from_chars, which knows only the point, and a text that already holds a point is refused.
bool TryStrToFloat(std::string_view s, double& value, char decimalSeparator)
{
    std::string text(s);
    if (decimalSeparator != '.') {
        if (text.find('.') != std::string::npos)
            return false;
        for (char& c : text)
            if (c == decimalSeparator)
                c = '.';
    }
    const char* begin = text.data();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over.
    if (!text.empty() && text[0] == '+')
        ++begin;
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The index holds positions in lines. Appending a line, or replacing one under the same key, keeps
// it right; erasing a line shifts those behind it and needs Reindex.
struct TQVMemIniFile::Section {
    std::string name;
    std::vector<std::string> lines;
    std::unordered_map<std::string, size_t> index;  // key of a name part -> first line

    // emplace leaves an existing key alone, so of "a=1" and "a=2" the first stays the one found.
    // Lines without "=" share the key "".
    void Reindex(const TQVMemIniFile& owner)
    {
        index.clear();
        for (size_t i = 0; i < lines.size(); ++i)
            index.emplace(owner.Key(NamePart(lines[i])), i);
    }
    void Append(const TQVMemIniFile& owner, std::string line)
    {
        // Indexed before the push, while lines.size() is still the new line's position and the
        // text has not been moved away.
        index.emplace(owner.Key(NamePart(line)), lines.size());
        lines.push_back(std::move(line));
    }
    const std::string* Find(const TQVMemIniFile& owner, std::string_view ident) const
    {
        auto found = index.find(owner.Key(ident));
        return found == index.end() ? nullptr : &lines[found->second];
    }
};

// Folded section name to position in sections_; of sections with the same name, the first.
struct TQVMemIniFile::Index {
    std::unordered_map<std::string, size_t> sections;
};

TQVMemIniFile::TQVMemIniFile(const std::string& fileName, const TEncoding* encoding)
    : fileName_(fileName), encoding_(encoding), index_(std::make_unique<Index>())
{
    LoadValues();
}

// Defined here, where Section and Index are complete types, as their unique_ptr members need.
TQVMemIniFile::~TQVMemIniFile() = default;

// No encoding is settled while none was given and no file was read; a new file is then written as
// ANSI.
const TEncoding& TQVMemIniFile::Encoding() const
{
    return encoding_ ? *encoding_ : TEncoding::ANSI();
}

// Both maps are filled and searched with this form of a name, so "Name" and "NAME" meet unless
// case matters.
std::string TQVMemIniFile::Key(std::string_view name) const
{
    return caseSensitive_ ? std::string(name) : AnsiUpperCase(name);
}

void TQVMemIniFile::SetCaseSensitive(bool value)
{
    if (value == caseSensitive_)
        return;
    // The keys in the maps were folded under the old setting, so both levels are built again under
    // the new one.
    caseSensitive_ = value;
    ReindexSections();
    for (auto& section : sections_)
        section->Reindex(*this);
}

void TQVMemIniFile::ReindexSections()
{
    index_->sections.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        index_->sections.emplace(Key(sections_[i]->name), i);
}

// The pointer outlives the adding of further sections, since sections_ holds pointers and only
// these move when it grows. Erasing the section or Clear ends it.
TQVMemIniFile::Section* TQVMemIniFile::FindSection(std::string_view name) const
{
    auto found = index_->sections.find(Key(name));
    return found == index_->sections.end() ? nullptr : sections_[found->second].get();
}

// Adds without looking for the name: a section that occurs twice in a file stays two sections, and
// lookups reach the first.
TQVMemIniFile::Section& TQVMemIniFile::AddSection(std::string name)
{
    auto section = std::make_unique<Section>();
    section->name = std::move(name);
    index_->sections.emplace(Key(section->name), sections_.size());
    sections_.push_back(std::move(section));
    return *sections_.back();
}

void TQVMemIniFile::LoadValues()
{
    lossy_ = false;
    if (fileName_.empty() || !std::filesystem::exists(fileName_)) {
        Clear();
        return;
    }
    // encoding_ is passed by reference, so the encoding found while reading is the one UpdateFile
    // writes with later.
    SetStrings(ReadTextFileLines(fileName_, encoding_, lossy_));
}

TQVMemIniFile::TStrings ReadTextFileLines(const std::string& fileName, const TEncoding*& encoding, bool& lossy)
{
    return SplitLines(DecodeTextFile(platform::ReadRegularFile(fileName), encoding, lossy));
}

const TEncoding* EncodingOfByteOrderMark(std::string_view bytes)
{
    for (const TEncoding* candidate : {&TEncoding::UTF8(), &TEncoding::Unicode(), &TEncoding::BigEndianUnicode()})
        if (StartsWith(bytes, candidate->GetPreamble()))
            return candidate;
    return nullptr;
}

// The encoding goes in as the caller's choice, or null for none, and comes out as the one used.
// Without a mark or a choice, valid UTF-8 is read as ANSI and anything else as Windows-1252.
std::string DecodeTextFile(std::string_view data, const TEncoding*& encoding, bool& lossy)
{
    // A mark says how the file was written; an encoding given (a cached guess, say) was made for
    // what the file held before.
    if (const TEncoding* marked = EncodingOfByteOrderMark(data))
        encoding = marked;
    else if (!encoding)
        encoding = platform::IsValidUtf8(data) ? &TEncoding::ANSI() : &TEncoding::GetEncoding(1252);
    // The mark is cut off before decoding, or it would stand before the "[" of a first header and
    // hide it.
    std::string_view preamble = encoding->GetPreamble();
    if (!preamble.empty() && StartsWith(data, preamble))
        data.remove_prefix(preamble.size());
    return encoding->GetString(data, lossy);
}

void TQVMemIniFile::Clear()
{
    sections_.clear();
    index_->sections.clear();
}

// Blank lines are dropped here, and GetStrings puts one behind each section instead.
void TQVMemIniFile::SetStrings(const TStrings& list)
{
    Clear();
    Section* current = nullptr;
    for (const std::string& line : list) {
        std::string_view t = Trim(line);
        if (t.empty())
            continue;
        // Comments are kept untrimmed. Those above the first header go into an unnamed section
        // made for them.
        if (t[0] == ';') {
            if (!current)
                current = &AddSection("");
            current->Append(*this, line);
        } else if (t.front() == '[' && t.back() == ']' && t.size() >= 2) {
            current = &AddSection(std::string(Trim(t.substr(1, t.size() - 2))));
        } else if (current) {
            // Only the name is trimmed: " key = value" is stored as "key= value", so that lookups
            // match while the value keeps its blanks.
            size_t eq = line.find('=');
            if (eq == std::string::npos)
                current->Append(*this, line);
            else
                current->Append(*this, std::string(Trim(std::string_view(line).substr(0, eq))) + line.substr(eq));
        }
        // A line before any section that is neither comment nor header has nowhere to go.
    }
}

void TQVMemIniFile::GetStrings(TStrings& list) const
{
    list.clear();
    for (const auto& section : sections_) {
        // Only comments can stand before the first header; any other unnamed section ("[]" in the
        // file) keeps its header, or its lines would be dropped when the file is read again.
        const bool headerless = section->name.empty() && section == sections_.front() && !section->lines.empty() &&
                                std::all_of(section->lines.begin(), section->lines.end(),
                                            [](const std::string& line) { return StartsWith(Trim(line), ";"); });
        if (!headerless)
            list.push_back("[" + section->name + "]");
        list.insert(list.end(), section->lines.begin(), section->lines.end());
        list.emplace_back();
    }
}

// Answers false when it declines to write because bytes were lost in decoding. Lines end in CR LF,
// whatever the file had before.
bool TQVMemIniFile::UpdateFile() const
{
    if (lossy_) {
        TLogger::GetLogger()->logWarning(
            "Not writing back \"%s\": some of its bytes are not valid %s, and saving would replace them for good",
            {fileName_, Encoding().Name()});
        return false;
    }
    TStrings lines;
    GetStrings(lines);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    // Decoding removed the mark, so it is put back for an encoding that has one.
    std::string bytes(Encoding().GetPreamble());
    bytes += Encoding().GetBytes(text);
    platform::SaveFileAtomically(fileName_, bytes);
    return true;
}

// Without reload the entries stay as they are, and the next UpdateFile writes them under the new
// name. With reload they give way to what that file holds, or to nothing if it does not exist.
void TQVMemIniFile::Rename(const std::string& fileName, bool reload)
{
    fileName_ = fileName;
    if (reload)
        LoadValues();
}

std::string TQVMemIniFile::ReadString(std::string_view section, std::string_view ident,
                                      std::string_view defaultValue) const
{
    // The default stands in for a missing key only; "key=" answers an empty string.
    return TryReadString(section, ident).value_or(std::string(defaultValue));
}

std::optional<std::string> TQVMemIniFile::TryReadString(std::string_view section, std::string_view ident) const
{
    if (const Section* s = FindSection(section))
        if (const std::string* line = s->Find(*this, ident))
            return std::string(ValuePart(*line));
    return std::nullopt;
}

// The key of a line ends at its first "=", so ident must not contain one; the code page cache
// writes it as "%3D" for that reason.
void TQVMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    if (ident.empty())
        RaiseProgrammingError("TQVMemIniFile.WriteString needs a key");
    Section* s = FindSection(section);
    if (!s)
        s = &AddSection(std::string(section));
    // An ident that begins with ";" is a whole comment line, added once: the same text, ignoring
    // case, is not added again.
    if (ident[0] == ';') {
        if (!value.empty())
            RaiseProgrammingError("TQVMemIniFile.WriteString: a comment line takes no value");
        for (const std::string& line : s->lines)
            if (AnsiSameText(line, ident))
                return;
        s->Append(*this, std::string(ident));
        return;
    }
    std::string line = std::string(ident) + "=" + std::string(value);
    // A known key keeps its place in the section, and its line takes on the spelling of ident.
    // Only the first of repeated keys is replaced.
    auto found = s->index.find(Key(ident));
    if (found != s->index.end())
        s->lines[found->second] = std::move(line);
    else
        s->Append(*this, std::move(line));
}

// A missing key, an empty value and one of blanks all answer false, so the typed readers fall back
// to their default.
bool TQVMemIniFile::TryReadTrimmed(std::string_view section, std::string_view ident, std::string& text) const
{
    text = std::string(Trim(ReadString(section, ident, "")));
    return !text.empty();
}

int TQVMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const
{
    // "0x" is read by the integer conversion as well; "0x" alone is no number.
    return StrToIntDef(Trim(ReadString(section, ident, "")), defaultValue);
}

double TQVMemIniFile::ReadFloat(std::string_view section, std::string_view ident, double defaultValue) const
{
    std::string text;
    double value = 0;
    if (!TryReadTrimmed(section, ident, text) || !TryStrToFloat(text, value, FormatSettings().DecimalSeparator))
        return defaultValue;
    return value;
}

// The shared path of the date and time readers, which differ only in the conversion passed as
// read.
TDateTime TQVMemIniFile::ReadConverted(std::string_view section, std::string_view ident, TDateTime defaultValue,
                                       DateTimeReading read) const
{
    std::string text;
    TDateTime value = 0;
    // Stored values read the same in every locale: the built-in forms, never the user's.
    static const TFormatSettings storedForms;
    if (!TryReadTrimmed(section, ident, text) || !read(text, value, storedForms))
        return defaultValue;
    return value;
}

TDateTime TQVMemIniFile::ReadDate(std::string_view section, std::string_view ident, TDateTime defaultValue) const
{
    return ReadConverted(section, ident, defaultValue, TryStrToDate);
}

TDateTime TQVMemIniFile::ReadDateTime(std::string_view section, std::string_view ident, TDateTime defaultValue) const
{
    return ReadConverted(section, ident, defaultValue, TryStrToDateTime);
}

TDateTime TQVMemIniFile::ReadTime(std::string_view section, std::string_view ident, TDateTime defaultValue) const
{
    return ReadConverted(section, ident, defaultValue, TryStrToTime);
}

bool TQVMemIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool TQVMemIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    const Section* s = FindSection(section);
    if (!s)
        return false;
    // The index ignores case only in this mode. Otherwise the names are scanned and compared
    // ignoring case, so the answer can be true for a spelling that TryReadString does not find.
    if (!caseSensitive_)
        return s->Find(*this, ident) != nullptr;
    for (const std::string& line : s->lines)
        if (AnsiSameText(NamePart(line), ident))
            return true;
    return false;
}

// Gives one entry per line, "" for a comment without "=", so the entries run parallel to those of
// ReadSectionValues.
void TQVMemIniFile::ReadSection(std::string_view section, TStrings& strings) const
{
    strings.clear();
    if (const Section* s = FindSection(section))
        for (const std::string& line : s->lines)
            strings.emplace_back(NamePart(line));
}

// Repeated names and the unnamed section are listed too, which lets a caller notice a section that
// occurs twice.
void TQVMemIniFile::ReadSections(TStrings& strings) const
{
    strings.clear();
    for (const auto& section : sections_)
        strings.push_back(section->name);
}

// Hands out the stored lines, comments and repeated keys included, of the first section with that
// name.
void TQVMemIniFile::ReadSectionValues(std::string_view section, TStrings& strings) const
{
    strings.clear();
    if (const Section* s = FindSection(section))
        strings = s->lines;
}

void TQVMemIniFile::EraseSection(std::string_view section)
{
    auto found = index_->sections.find(Key(section));
    if (found == index_->sections.end())
        return;
    // The sections behind move up by one, so every position is computed anew. A second section of
    // the same name is found from then on.
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(found->second));
    ReindexSections();
}

void TQVMemIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    auto found = s->index.find(Key(ident));
    if (found == s->index.end())
        return;
    s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(found->second));
    // Later lines have moved up; if one of them repeats the deleted key, it is now the one that is
    // read.
    s->Reindex(*this);
}

}  // namespace kelvara
