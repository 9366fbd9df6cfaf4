// The INI reader and writer of language files. The whole file is held in memory and written back
// only by UpdateFile. Unlike a plain INI reader it keeps what translators rely on:
// - the encoding named by a UTF-8 or UTF-16 byte-order mark (which wins over one given), else the
//   one given, is used again when writing back; a file with neither is UTF-8 when it is valid
//   UTF-8 and Windows-1252 (as such files come) otherwise;
// - ";" comment lines stay in their section, also before the first section (an unnamed section);
// - a value keeps the blanks around it ("2040= (modified)" reads " (modified)");
// - integers may be written with a "0x" prefix.
// Sections and lines keep file order; duplicates are kept and every lookup finds the first.
// Names match without regard to case unless CaseSensitive is set.
// A file whose bytes did not all decode is lossy: it reads as usual (bad bytes as U+FFFD), but it is
// never written back, since that would replace the user's bytes by U+FFFD for good.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace kelvara {

namespace platform {
class TEncoding;
}

class TQVMemIniFile {
public:
    using TStrings = std::vector<std::string>;

    // Loads fileName (nothing when empty or missing) through the bounded reader of outside files.
    // The encoding is the one given unless the file's byte-order mark names another, as
    // DecodeTextFile reads. File errors (also a FIFO, device or folder, or a file above the size
    // limit) propagate as EFOpenError.
    explicit TQVMemIniFile(const std::string& fileName, const platform::TEncoding* encoding = nullptr);
    ~TQVMemIniFile();
    TQVMemIniFile(const TQVMemIniFile&) = delete;
    TQVMemIniFile& operator=(const TQVMemIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    // The encoding given or chosen at the first load; ANSI while none is.
    const platform::TEncoding& Encoding() const;
    // Whether decoding the file replaced anything; UpdateFile then refuses.
    bool Lossy() const { return lossy_; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const;
    // The value of ident, or nothing where ReadString would give its default: one lookup for
    // callers that must tell a missing key from an empty value.
    std::optional<std::string> TryReadString(std::string_view section, std::string_view ident) const;
    // Raises EProgrammingError for an empty ident, and for a comment ident (";...") with a value.
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    int ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const;
    double ReadFloat(std::string_view section, std::string_view ident, double defaultValue) const;
    // Dates and times in the built-in forms ("dd/mm/yyyy", "hh:nn:ss"), whatever the user's locale,
    // so that a value stored in one locale reads the same in another.
    TDateTime ReadDate(std::string_view section, std::string_view ident, TDateTime defaultValue) const;
    TDateTime ReadDateTime(std::string_view section, std::string_view ident, TDateTime defaultValue) const;
    TDateTime ReadTime(std::string_view section, std::string_view ident, TDateTime defaultValue) const;

    bool SectionExists(std::string_view section) const;
    // True when ReadSection would list ident (compared without regard to case).
    bool ValueExists(std::string_view section, std::string_view ident) const;
    // The name part of every line of the section (empty for a line without "=").
    void ReadSection(std::string_view section, TStrings& strings) const;
    // Every section name in order; the unnamed leading section is listed as "".
    void ReadSections(TStrings& strings) const;
    // The section's lines as stored, comments included.
    void ReadSectionValues(std::string_view section, TStrings& strings) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);

    // Writes the whole content in Encoding(), with its byte-order mark, lines ended by CR LF. The
    // old file is replaced only once the new one is complete. Raises EFCreateError. A lossy file is
    // left as it is, with a warning in the log: the answer is then false.
    bool UpdateFile() const;
    void Clear();
    // The content as the lines of the file text, and back (parsing as when loading).
    void GetStrings(TStrings& list) const;
    void SetStrings(const TStrings& list);
    void Rename(const std::string& fileName, bool reload);

private:
    struct Section;

    void LoadValues();
    std::string Key(std::string_view name) const;
    Section* FindSection(std::string_view name) const;
    Section& AddSection(std::string name);
    void ReindexSections();
    bool TryReadTrimmed(std::string_view section, std::string_view ident, std::string& text) const;
    // A date or time value through the platform's reading; the default when empty or unreadable.
    using DateTimeReading = bool (*)(std::string_view, TDateTime&, const TFormatSettings&);
    TDateTime ReadConverted(std::string_view section, std::string_view ident, TDateTime defaultValue,
                            DateTimeReading read) const;

    std::string fileName_;
    const platform::TEncoding* encoding_;
    bool lossy_ = false;
    bool caseSensitive_ = false;
    std::vector<std::unique_ptr<Section>> sections_;
    struct Index;
    std::unique_ptr<Index> index_;  // first section of each name
};

// The encoding that a UTF-8 or UTF-16 byte-order mark at the start of bytes names; nullptr without.
const platform::TEncoding* EncodingOfByteOrderMark(std::string_view bytes);
// The text of a file's bytes, decoded as language files are: from the encoding its UTF-8 or UTF-16
// byte-order mark names, else from encoding when given, else UTF-8 when valid and Windows-1252
// otherwise; the mark is dropped, encoding is set to the one used and lossy tells whether bytes
// did not decode.
std::string DecodeTextFile(std::string_view bytes, const platform::TEncoding*& encoding, bool& lossy);
// The lines of a text file (at CR LF, LF or CR) read through the bounded reader of outside files
// and decoded by DecodeTextFile. Raises EFOpenError naming the file.
TQVMemIniFile::TStrings ReadTextFileLines(const std::string& fileName, const platform::TEncoding*& encoding,
                                          bool& lossy);

}  // namespace kelvara
