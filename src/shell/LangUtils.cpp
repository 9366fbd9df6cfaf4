#include "shell/LangUtils.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/StringLoader.h"

namespace kelvara {

namespace {

const TLanguage kTable[] = {
#include "shell/LanguageTable.inc"
};

// The table positions in the fixed order of the searches below (kCodeOrder, kNameOrder), worked
// out by the build.
#include "shell/LanguageOrder.inc"
static_assert(std::size(kCodeOrder) == std::size(kTable) && std::size(kNameOrder) == std::size(kTable));

// A sorted index: the keys in search order, each with its table entry.
struct IndexItem {
    std::string key;
    std::size_t entry;
};
using Index = std::vector<IndexItem>;

Index BuildIndex(std::span<const std::size_t> order, std::string (*key)(const TLanguage&))
{
    Index index;
    index.reserve(order.size());
    for (const std::size_t entry : order)
        index.push_back({key(kTable[entry]), entry});
    return index;
}

struct Indexes {
    Index byCode;  // lower-cased codes
    Index byName;  // lower-cased names
};

const Indexes& TheIndexes()
{
    static const Indexes indexes{
        BuildIndex(kCodeOrder, [](const TLanguage& l) { return AnsiLowerCase(l.Code); }),
        BuildIndex(kNameOrder, [](const TLanguage& l) { return AnsiLowerCase(l.Name); }),
    };
    return indexes;
}

// The first entry of the index whose key contains part, ignoring case.
const TLanguage* FirstContaining(const Index& index, std::string_view part)
{
    for (const IndexItem& item : index)
        if (AnsiContainsText(item.key, part))
            return &kTable[item.entry];
    return nullptr;
}

const TLanguage* FindByCode(std::string_view code)
{
    for (const IndexItem& item : TheIndexes().byCode)
        if (AnsiSameText(item.key, code))
            return &kTable[item.entry];
    return nullptr;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The existing file folder + name, its name matched without regard to case as the Windows file
// system does; empty when there is none.
std::string ExistingFile(std::string_view folder, std::string_view name)
{
    const std::optional<std::string> found = FindFileIgnoringCase(folder, name);
    return found && FileExists(*found) ? *found : std::string();
}

// The language and territory of a POSIX locale name ("de_AT.UTF-8@euro": "de", "AT").
void SplitLocaleName(std::string_view locale, std::string& language, std::string& territory)
{
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t underscore = locale.find('_');
    language = std::string(locale.substr(0, underscore));
    territory = underscore == std::string_view::npos ? std::string() : std::string(locale.substr(underscore + 1));
}

}  // namespace

std::span<const TLanguage> LanguageTable()
{
    return kTable;
}

std::string CodeBeforeDash(const TLanguage& language)
{
    const std::size_t dash = language.Code.rfind('-');
    return dash == std::string::npos ? std::string() : language.Code.substr(0, dash);
}

std::string CodeAfterDash(const TLanguage& language)
{
    const std::size_t dash = language.Code.rfind('-');
    return dash == std::string::npos ? language.Code : language.Code.substr(dash + 1);
}

std::string NameBeforeDash(const TLanguage& language)
{
    const std::size_t dash = language.Name.rfind('-');
    return dash == std::string::npos ? std::string() : std::string(Trim(std::string_view(language.Name).substr(0, dash)));
}

TLanguage FindLanguageByName(std::string_view text)
{
    const TLanguage* found = FirstContaining(TheIndexes().byName, text);
    return found ? *found : TLanguage{};
}

TLanguage FindLanguageByNameOrRaise(std::string_view text)
{
    const TLanguage* found = FirstContaining(TheIndexes().byName, text);
    if (!found)
        throw Exception(Format("Cannot find language by name %s", {text}));
    return *found;
}

TLanguage FindLanguageByCode(std::string_view code)
{
    const TLanguage* found = FindByCode(code);
    if (!found)
        throw Exception(Format("Cannot find language by code %s", {code}));
    return *found;
}

namespace {

// A code without the script that some codes name first ("Cy-sr-SP", "Lt-uz-UZ"); codes in lower case.
// A script is followed by a language and a territory: "lt-lt" is Lithuanian, not a script.
std::string_view WithoutScript(std::string_view code)
{
    const bool script = (code.starts_with("cy-") || code.starts_with("lt-")) && code.find('-', 3) != code.npos;
    return script ? code.substr(3) : code;
}

// The table's spelling of a locale's language code (lower case): locales use the two-letter code
// where there is one, the table has the three-letter code of Dhivehi.
std::string TableLanguageCode(std::string language)
{
    return language == "dv" ? "div" : language;
}

// A name without its qualifier in parentheses: "Serbian (Cyrillic)" gives "Serbian".
std::string WithoutQualifier(const std::string& name)
{
    const std::size_t open = name.find(" (");
    return open == std::string::npos || name.back() != ')' ? name : name.substr(0, open);
}

}  // namespace

std::string LocalLanguageName()
{
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = platform::GetEnvironmentVariable(variable).value_or("");
        if (!locale.empty())
            break;
    }
    std::string language, territory;
    SplitLocaleName(locale, language, territory);
    language = TableLanguageCode(AnsiLowerCase(language));
    // Locales name Norwegian as a whole ("no_NO"); the table has it as its written standards, of
    // which Bokmål is the common one.
    const bool wholeLanguage = language == "no";
    if (wholeLanguage)
        language = "nb";
    if (language.empty())
        return "English";
    // The entry of the language and territory, else the first of the language; either may name a
    // script first ("Cy-sr-SP").
    const std::string exact = language + "-" + AnsiLowerCase(territory);
    const TLanguage* entry = nullptr;
    const TLanguage* first = nullptr;
    for (const IndexItem& item : TheIndexes().byCode) {
        const std::string_view code = WithoutScript(item.key);
        if (code == exact) {
            entry = &kTable[item.entry];
            break;
        }
        if (!first && code.starts_with(language + "-"))
            first = &kTable[item.entry];
    }
    if (!entry)
        entry = first;
    if (!entry)
        return "English";
    // Entries without a dash ("Macedonian (FYROM)") name the language as a whole.
    std::string name = NameBeforeDash(*entry);
    if (name.empty())
        name = entry->Name;
    // One script or one written standard stands for the whole language here.
    if (wholeLanguage || WithoutScript(AnsiLowerCase(entry->Code)).size() != entry->Code.size())
        name = WithoutQualifier(name);
    return name;
}

TLanguage LocalLanguage()
{
    return FindLanguageByNameOrRaise(LocalLanguageName());
}

std::string LocalLanguageCode()
{
    return LocalLanguage().Code;
}

TLanguage LocalLanguageOrEnglish()
{
    try {
        return LocalLanguage();
    } catch (const std::exception& e) {
        LogError(lvWarning, "local language unknown, using English", e);
        return FindLanguageByName("English");
    }
}

bool SameLanguage(const TLanguage& a, const TLanguage& b)
{
    return AnsiSameText(a.Code, b.Code) && AnsiSameText(a.Name, b.Name);
}

bool IsEmptyLanguage(const TLanguage& a)
{
    return SameLanguage(a, TLanguage{});
}

bool SamePrimaryLanguage(const TLanguage& a, const TLanguage& b)
{
    return AnsiSameText(CodeBeforeDash(a), CodeBeforeDash(b));
}

std::string FileNameToLanguageCode(std::string_view fileName, int fallback)
{
    const std::string base = ChangeFileExt(fileName, "");
    if (AnsiSameText(base, "schinese"))
        return "zh-CHS";
    if (AnsiStartsText("tchinese", base))
        return "zh-CHT";
    const TLanguage named = FindLanguageByName(base);
    if (!IsEmptyLanguage(named) && AnsiSameText(NameBeforeDash(named), base))
        return named.Code;
    if (FindByCode(base))
        return base;
    const Index& codes = TheIndexes().byCode;
    // A language's own codes first: "lt" is Lithuanian, though the Latin script's codes
    // ("Lt-az-AZ") begin with it too.
    const std::string language = AnsiLowerCase(base) + "-";
    const auto own = std::find_if(codes.begin(), codes.end(),
                                  [&](const IndexItem& item) { return WithoutScript(item.key).starts_with(language); });
    const TLanguage* found = own != codes.end() ? &kTable[own->entry] : FirstContaining(codes, base + "-");
    if (!found)
        found = FirstContaining(codes, base);
    if (found)
        return found->Code;
    switch (fallback) {
    case lcfEmpty:
        return "";
    case lcfEnglishUS:
        return "en-US";
    case lcfLocal:
        return LocalLanguageOrEnglish().Code;
    default:
        RaiseNotImplemented();
    }
}

namespace {

// The dialog's entry for a language file; nothing (and the reason in skipped) when the name's
// second extension is no culture code.
std::optional<TLanguageData> ListedLanguageFile(const std::string& entry, std::string& skipped)
{
    std::string base = ChangeFileExt(entry, "");
    const std::string ext = ExtractFileExt(base);
    const std::string code = ext.empty() ? "" : ext.substr(1);  // German.de-DE.ini
    base = ChangeFileExt(base, "");
    if (base.empty())
        return std::nullopt;
    const std::string_view first = LeftChars(base, 1);
    base = AnsiUpperCase(first) + base.substr(first.size());
    const std::string fileCode = code.empty() ? FileNameToLanguageCode(entry, lcfEmpty) : code;
    TLanguageData data{base, {}, entry};
    if (!fileCode.empty()) {
        const TLanguage* found = FindByCode(fileCode);
        if (!found) {
            skipped = fileCode + " is no culture code";
            return std::nullopt;
        }
        data.language = *found;
    }
    const std::string primary = fileCode.substr(0, fileCode.find('-'));
    if (!code.empty() || AnsiSameText(base, fileCode) || AnsiSameText(base, primary))
        data.displayName = data.language.Name;
    return data;
}

// The first file of the folder that the language dialog lists under the name, with the name of
// its language in actualName; empty when there is none.
std::string FindListedLanguageFile(std::string_view folder, std::string_view languageName, std::string& actualName)
{
    for (const std::string& entry : ListFiles(folder, "*.ini")) {
        std::string skipped;
        const std::optional<TLanguageData> listed = ListedLanguageFile(entry, skipped);
        if (!listed || !AnsiSameText(listed->displayName, languageName))
            continue;
        const std::string result = IncludeTrailingPathDelimiter(folder) + entry;
        LogInfo("    found listed: " + result);
        actualName = IsEmptyLanguage(listed->language) ? listed->displayName : listed->language.Name;
        return result;
    }
    return "";
}

}  // namespace

std::string TryLanguageFile(std::string_view folder, const TLanguage& language, std::string& actualName,
                            bool requireExisting)
{
    const std::string dir = IncludeTrailingPathDelimiter(folder);
    std::string result = dir + language.Code + ".ini";
    LogInfo("LanguageNameToFile trying : " + result);
    if (requireExisting) {
        result = ExistingFile(dir, language.Code + ".ini");
        for (const std::string& part : {CodeBeforeDash(language), CodeAfterDash(language)}) {
            if (!result.empty())
                break;
            LogInfo("    trying : " + dir + part + ".ini");
            result = ExistingFile(dir, part + ".ini");
        }
    }
    if (!result.empty())
        actualName = language.Name;
    return result;
}

std::string FindLanguageFileByMask(std::string_view folder, std::string_view mask)
{
    // The mask of a language's codes ("lt-*.ini") passes over the files of another language's
    // codes that begin alike ("Lt-sr-SP.ini" is Serbian in the Latin script).
    const std::string_view language = mask.ends_with("-*.ini") ? mask.substr(0, mask.size() - 6) : std::string_view();
    for (const std::string& name : ListFiles(folder, mask)) {
        const TLanguage* culture = language.empty() ? nullptr : FindByCode(ChangeFileExt(name, ""));
        if (culture && !AnsiSameText(CodeBeforeDash(*culture), language))
            continue;
        const std::string result = IncludeTrailingPathDelimiter(folder) + name;
        LogInfo("    found partial-name: " + result);
        return result;
    }
    return "";
}

std::string FindLanguageFile(std::string_view languageName, std::string_view folder, std::string& actualName,
                             bool requireExisting, bool raiseIfMissing)
{
    if (!requireExisting) {
        std::string found = FindLanguageFile(languageName, folder, actualName, true, false);
        if (!found.empty() && FileExists(found))
            return found;
    }
    const TLanguage named = FindLanguageByName(languageName);
    const TLanguage local = LocalLanguageOrEnglish();
    const auto same = [](std::string_view a, std::string_view b) { return AnsiSameText(a, b); };
    const auto byMask = [&](const std::string& mask, std::string_view actual) {
        std::string found = FindLanguageFileByMask(folder, mask);
        if (!found.empty())
            actualName = actual;
        return found;
    };

    // The files the language dialog lists under the name: a culture's name ("German - Germany")
    // lists exactly the files of that culture (German.de-DE.ini), which come before a file of a
    // related one (de.ini); a language's name ("German") lists the file of that name, which comes
    // after the files named by its codes.
    const bool cultureName = same(languageName, named.Name);
    std::string result;
    if (requireExisting && cultureName)
        result = FindListedLanguageFile(folder, languageName, actualName);
    if (result.empty() && cultureName)
        result = TryLanguageFile(folder, named, actualName, requireExisting);
    if (result.empty() && same(languageName, local.Name))
        result = TryLanguageFile(folder, local, actualName, requireExisting);
    if (result.empty() && same(languageName, NameBeforeDash(local))) {
        result = TryLanguageFile(folder, local, actualName, requireExisting);
        for (const std::string& mask :
             {CodeBeforeDash(local) + "-*.ini", CodeBeforeDash(local) + ".ini", CodeAfterDash(local) + ".ini"})
            if (result.empty())
                result = FindLanguageFileByMask(folder, mask);
        if (!result.empty())
            actualName = local.Name;
    }
    if (result.empty() && same(languageName, NameBeforeDash(named))) {
        result = TryLanguageFile(folder, named, actualName, requireExisting);
        for (const std::string& mask : {CodeBeforeDash(named) + "-*.ini", CodeBeforeDash(named) + ".ini"})
            if (result.empty())
                result = FindLanguageFileByMask(folder, mask);
        if (!result.empty())
            actualName = named.Name;
    }
    if (result.empty() && requireExisting && !cultureName)
        result = FindListedLanguageFile(folder, languageName, actualName);
    if (result.empty() && (same(languageName, local.Name) || same(languageName, NameBeforeDash(local))))
        result = byMask(NameBeforeDash(local) + ".ini", local.Name);
    if (result.empty())
        result = byMask(NameBeforeDash(named) + ".ini", named.Name);
    if (result.empty())
        result = byMask(std::string(languageName) + ".ini", languageName);
    if (result.empty())
        result = TryLanguageFile(folder, local, actualName, requireExisting);
    if (requireExisting && raiseIfMissing && (result.empty() || !FileExists(result)))
        throw Exception(Format(R"(Cannot find language file matching "%s" (neither actual %s nor local %s) in "%s")",
                               {languageName, named.Code, local.Code, folder}));
    return result;
}

std::string LanguageNameToFile(std::string_view languageName, std::string& actualName, bool requireExisting,
                               std::string_view userFolder, const TCopyLanguageFiles& copyInstallFiles)
{
    const std::string folder = LanguageFolderOf(userFolder);
    // Written whatever the log level: which file a user's language came from is the first
    // question when texts look wrong.
    TLogger::GetLogger()->log(R"(LanguageNameToFile: looking in "%s" for language "%s". Local language is: %s)",
                              {folder, languageName, LocalLanguageName()}, llNone);
    std::error_code ec;
    const bool existed = std::filesystem::is_directory(folder, ec);
    if (copyInstallFiles)
        copyInstallFiles(folder, existed);
    std::string result = FindLanguageFile(languageName, folder, actualName, true, false);
    if (!result.empty() && FileExists(result))
        return result;
    return FindLanguageFile(languageName, folder, actualName, requireExisting, true);
}

std::string LoadConfiguredLanguage(const std::string& configured)
{
    std::string actual = configured;
    TRegistration& identity = theRegistration();
    const TCopyLanguageFiles copy = [&identity](const std::string& folder, bool existed) {
        identity.copyInstallFiles("Languages", "*.*", folder, existed ? cifmUpgradeOverwrite : cifmFirstRun);
    };
    const std::string file = LanguageNameToFile(configured, actual, false, identity.userFolder(), copy);
    SetStringLoader(std::make_unique<TStringLoader>(file));
    return actual;
}

std::string LanguageReplacedMessage(std::string_view configured, std::string_view actual)
{
    if (AnsiStartsText(configured, actual)) return {};
    return LoadStrFmt(-1,
                      "Configured language name \"%s\" does not have an existing corresponding language file. Using "
                      "language \"%s\" instead.",
                      {configured, actual});
}

std::vector<TLanguageData> ListLanguageFiles(std::string_view folder)
{
    std::vector<TLanguageData> list;
    for (const std::string& entry : ListFiles(folder, "*.ini")) {
        std::string skipped;
        std::optional<TLanguageData> data = ListedLanguageFile(entry, skipped);
        if (!data) {
            // A backup or a mistyped code must not keep the other languages from the list.
            if (!skipped.empty())
                LogFmt("  dialog skips language file %s: %s", {entry, skipped}, lvWarning);
            continue;
        }
        LogInfo("  dialog found language: " + entry + " as " + data->displayName);
        list.push_back(std::move(*data));
    }
    return list;
}

void InitializeLangUtilsUnit()
{
    LogInfo("LangUtils - init");
    LogInfo("LangUtils - init - done");
}

void FinalizeLangUtilsUnit()
{
    LogInfo("LangUtils - finit");
    LogInfo("LangUtils - finit - done");
}

}  // namespace kelvara
