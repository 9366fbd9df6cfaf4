// The built-in culture table and the search that turns a configured language name (an English
// language name such as "German", a table name such as "English - United States", or what the
// language dialog lists) into a language file in the user's language folder.
//
// The table's indexes sort by one fixed collation (Unicode root order, ignoring case), never the
// user's locale, so that "the first entry that contains ..." names the same entry everywhere:
// "Chinese - China" comes before "Chinese (Simplified)".
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

struct TLanguage {
    std::string Code;     // "af-ZA"
    std::string Name;     // "Afrikaans - South Africa"
    std::string Culture;  // "0x0436"
    std::string ISO639x;  // "AFK"
};

// The 136 entries in table order.
std::span<const TLanguage> LanguageTable();

// The parts around the last "-": "en" / "US" of en-US, "Cy-az" / "AZ" of Cy-az-AZ. CodeBeforeDash
// and NameBeforeDash (trimmed) are empty without a "-"; CodeAfterDash is then the whole code.
std::string CodeBeforeDash(const TLanguage& language);
std::string CodeAfterDash(const TLanguage& language);
std::string NameBeforeDash(const TLanguage& language);

// The first entry in name order whose name contains text, ignoring case; the empty record if none.
TLanguage FindLanguageByName(std::string_view text);
// The same; raises "Cannot find language by name %s" instead of answering the empty record.
TLanguage FindLanguageByNameOrRaise(std::string_view text);
// The entry with that code, ignoring case; raises "Cannot find language by code %s".
TLanguage FindLanguageByCode(std::string_view code);

// The English name of the user's message language: the POSIX message locale (LC_ALL, else
// LC_MESSAGES, else LANG) mapped through the table - its language and territory as a code
// ("de_AT" gives de-AT), else the first entry of its language ("de-") - and that entry's name
// before the dash ("German"). "C", "POSIX", no setting or a language the table lacks: "English".
std::string LocalLanguageName();
// FindLanguageByNameOrRaise of LocalLanguageName; on an English system English - Australia.
TLanguage LocalLanguage();
std::string LocalLanguageCode();
// LocalLanguage, or the English entry (logged) when that raises, so that a window still opens.
TLanguage LocalLanguageOrEnglish();

bool SameLanguage(const TLanguage& a, const TLanguage& b);
bool IsEmptyLanguage(const TLanguage& a);
bool SamePrimaryLanguage(const TLanguage& a, const TLanguage& b);

// What FileNameToLanguageCode answers when the name matches nothing.
enum TLanguageCodeFallback { lcfEmpty = 0, lcfEnglishUS = 1, lcfLocal = 2 };

// The culture code of a language file's name ("schinese.ini" zh-CHS, "German.ini" de-AT,
// "en.ini" en-AU, "en-US.ini" en-US), else what the fallback selects; any other fallback value
// raises the not-implemented error.
std::string FileNameToLanguageCode(std::string_view fileName, int fallback);

// Copies the install folder's language files into the user's language folder; folderExisted
// selects overwriting older copies over a first copy. The identity object supplies it.
using TCopyLanguageFiles = std::function<void(const std::string& languageFolder, bool folderExisted)>;

// The language file to load for languageName, in the user's language folder (LanguageFolderOf
// userFolder, after the install
// copies have been refreshed). actualName receives the table name of the language found. With
// requireExisting clear the answer may name a file that does not exist: the local language's.
std::string LanguageNameToFile(std::string_view languageName, std::string& actualName, bool requireExisting,
                               std::string_view userFolder, const TCopyLanguageFiles& copyInstallFiles);
// Makes the string loader of the configured language the current one: its file in the identity's
// user language folder, whose copies of the install files are refreshed first. Answers the name of
// the language found.
std::string LoadConfiguredLanguage(const std::string& configured);
// The message that tells the user the configured language has no file and actual is used instead;
// empty when actual is the configured language (equal, or beginning with it, ignoring case).
std::string LanguageReplacedMessage(std::string_view configured, std::string_view actual);
// The search within one folder; raiseIfMissing (with requireExisting) raises when nothing exists.
std::string FindLanguageFile(std::string_view languageName, std::string_view folder, std::string& actualName,
                             bool requireExisting, bool raiseIfMissing);
// The probes of the search: folder + Code + ".ini" (with requireExisting also CodeBeforeDash and
// CodeAfterDash, and only an existing file), and the first file matching a mask.
std::string TryLanguageFile(std::string_view folder, const TLanguage& language, std::string& actualName,
                            bool requireExisting);
std::string FindLanguageFileByMask(std::string_view folder, std::string_view mask);

// One language file as the language dialog lists it.
struct TLanguageData {
    std::string displayName;  // the table name, or the file's own name ("German")
    TLanguage language;       // empty when the name names no culture
    std::string FileName;     // without folder
};

// The ".ini" files of a language folder, sorted without case. A file whose second extension is
// no culture code ("German.bak.ini") is left out with a log line.
std::vector<TLanguageData> ListLanguageFiles(std::string_view folder);

// The unit's start and end: their log lines; the indexes are built on first use.
void InitializeLangUtilsUnit();
void FinalizeLangUtilsUnit();

}  // namespace kelvara
