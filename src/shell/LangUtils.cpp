#include "shell/LangUtils.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/Logger.h"
#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/StringLoader.h"

namespace kelvara {

namespace {

// clang-format off
const TLanguage kTable[] = {
    {"af-ZA", "Afrikaans - South Africa", "0x0436", "AFK"},  {"sq-AL", "Albanian - Albania", "0x041C", "SQI"},
    {"ar-DZ", "Arabic - Algeria", "0x1401", "ARG"},          {"ar-BH", "Arabic - Bahrain", "0x3C01", "ARH"},
    {"ar-EG", "Arabic - Egypt", "0x0C01", "ARE"},            {"ar-IQ", "Arabic - Iraq", "0x0801", "ARI"},
    {"ar-JO", "Arabic - Jordan", "0x2C01", "ARJ"},           {"ar-KW", "Arabic - Kuwait", "0x3401", "ARK"},
    {"ar-LB", "Arabic - Lebanon", "0x3001", "ARB"},          {"ar-LY", "Arabic - Libya", "0x1001", "ARL"},
    {"ar-MA", "Arabic - Morocco", "0x1801", "ARM"},          {"ar-OM", "Arabic - Oman", "0x2001", "ARO"},
    {"ar-QA", "Arabic - Qatar", "0x4001", "ARQ"},            {"ar-SA", "Arabic - Saudi Arabia", "0x0401", "ARA"},
    {"ar-SY", "Arabic - Syria", "0x2801", "ARS"},            {"ar-TN", "Arabic - Tunisia", "0x1C01", "ART"},
    {"ar-AE", "Arabic - United Arab Emirates", "0x3801", "ARU"}, {"ar-YE", "Arabic - Yemen", "0x2401", "ARY"},
    {"hy-AM", "Armenian - Armenia", "0x042B", "HYE"},        {"Cy-az-AZ", "Azeri (Cyrillic) - Azerbaijan", "0x082C", "AZE"},
    {"Lt-az-AZ", "Azeri (Latin) - Azerbaijan", "0x042C", "AZE"}, {"eu-ES", "Basque - Basque", "0x042D", "EUQ"},
    {"be-BY", "Belarusian - Belarus", "0x0423", "BEL"},      {"bg-BG", "Bulgarian - Bulgaria", "0x0402", "BGR"},
    {"ca-ES", "Catalan - Catalan", "0x0403", "CAT"},         {"zh-CN", "Chinese - China", "0x0804", "CHS"},
    {"zh-HK", "Chinese - Hong Kong SAR", "0x0C04", "ZHH"},   {"zh-MO", "Chinese - Macau SAR", "0x1404", "ZHM"},
    {"zh-SG", "Chinese - Singapore", "0x1004", "ZHI"},       {"zh-TW", "Chinese - Taiwan", "0x0404", "CHT"},
    {"zh-CHS", "Chinese (Simplified)", "0x0004", ""},        {"zh-CHT", "Chinese (Traditional)", "0x7C04", ""},
    {"hr-HR", "Croatian - Croatia", "0x041A", "HRV"},        {"cs-CZ", "Czech - Czech Republic", "0x0405", "CSY"},
    {"da-DK", "Danish - Denmark", "0x0406", "DAN"},          {"div-MV", "Dhivehi - Maldives", "0x0465", ""},
    {"nl-BE", "Dutch - Belgium", "0x0813", "NLB"},           {"nl-NL", "Dutch - The Netherlands", "0x0413", "NLD"},
    {"en-AU", "English - Australia", "0x0C09", "ENA"},       {"en-BZ", "English - Belize", "0x2809", "ENL"},
    {"en-CA", "English - Canada", "0x1009", "ENC"},          {"en-CB", "English - Caribbean", "0x2409", "ENB"},
    {"en-IE", "English - Ireland", "0x1809", "ENI"},         {"en-JM", "English - Jamaica", "0x2009", "ENJ"},
    {"en-NZ", "English - New Zealand", "0x1409", "ENZ"},     {"en-PH", "English - Philippines", "0x3409", "ENP"},
    {"en-ZA", "English - South Africa", "0x1C09", "ENS"},    {"en-TT", "English - Trinidad and Tobago", "0x2C09", "ENT"},
    {"en-GB", "English - United Kingdom", "0x0809", "ENG"},  {"en-US", "English - United States", "0x0409", "ENU"},
    {"en-ZW", "English - Zimbabwe", "0x3009", "ENW"},        {"et-EE", "Estonian - Estonia", "0x0425", "ETI"},
    {"fo-FO", "Faroese - Faroe Islands", "0x0438", "FOS"},   {"fa-IR", "Farsi - Iran", "0x0429", "FAR"},
    {"fi-FI", "Finnish - Finland", "0x040B", "FIN"},         {"fr-BE", "French - Belgium", "0x080C", "FRB"},
    {"fr-CA", "French - Canada", "0x0C0C", "FRC"},           {"fr-FR", "French - France", "0x040C", "FRA"},
    {"fr-LU", "French - Luxembourg", "0x140C", "FRL"},       {"fr-MC", "French - Monaco", "0x180C", "FRM"},
    {"fr-CH", "French - Switzerland", "0x100C", "FRS"},      {"gl-ES", "Galician - Galician", "0x0456", ""},
    {"ka-GE", "Georgian - Georgia", "0x0437", ""},           {"de-AT", "German - Austria", "0x0C07", "DEA"},
    {"de-DE", "German - Germany", "0x0407", "DEU"},          {"de-LI", "German - Liechtenstein", "0x1407", "DEC"},
    {"de-LU", "German - Luxembourg", "0x1007", "DEL"},       {"de-CH", "German - Switzerland", "0x0807", "DES"},
    {"el-GR", "Greek - Greece", "0x0408", "ELL"},            {"gu-IN", "Gujarati - India", "0x0447", ""},
    {"he-IL", "Hebrew - Israel", "0x040D", "HEB"},           {"hi-IN", "Hindi - India", "0x0439", "HIN"},
    {"hu-HU", "Hungarian - Hungary", "0x040E", "HUN"},       {"is-IS", "Icelandic - Iceland", "0x040F", "ISL"},
    {"id-ID", "Indonesian - Indonesia", "0x0421", ""},       {"it-IT", "Italian - Italy", "0x0410", "ITA"},
    {"it-CH", "Italian - Switzerland", "0x0810", "ITS"},     {"ja-JP", "Japanese - Japan", "0x0411", "JPN"},
    {"kn-IN", "Kannada - India", "0x044B", ""},              {"kk-KZ", "Kazakh - Kazakhstan", "0x043F", ""},
    {"kok-IN", "Konkani - India", "0x0457", ""},             {"ko-KR", "Korean - Korea", "0x0412", "KOR"},
    {"ky-KZ", "Kyrgyz - Kazakhstan", "0x0440", ""},          {"lv-LV", "Latvian - Latvia", "0x0426", "LVI"},
    {"lt-LT", "Lithuanian - Lithuania", "0x0427", "LTH"},    {"mk-MK", "Macedonian (FYROM)", "0x042F", "MKI"},
    {"ms-BN", "Malay - Brunei", "0x083E", ""},               {"ms-MY", "Malay - Malaysia", "0x043E", ""},
    {"mr-IN", "Marathi - India", "0x044E", ""},              {"mn-MN", "Mongolian - Mongolia", "0x0450", ""},
    {"nb-NO", "Norwegian (Bokmål) - Norway", "0x0414", "NOR"}, {"nn-NO", "Norwegian (Nynorsk) - Norway", "0x0814", "NON"},
    {"pl-PL", "Polish - Poland", "0x0415", "PLK"},           {"pt-BR", "Portuguese - Brazil", "0x0416", "PTB"},
    {"pt-PT", "Portuguese - Portugal", "0x0816", ""},        {"pa-IN", "Punjabi - India", "0x0446", ""},
    {"ro-RO", "Romanian - Romania", "0x0418", "ROM"},        {"ru-RU", "Russian - Russia", "0x0419", "RUS"},
    {"sa-IN", "Sanskrit - India", "0x044F", ""},             {"Cy-sr-SP", "Serbian (Cyrillic) - Serbia", "0x0C1A", ""},
    {"Lt-sr-SP", "Serbian (Latin) - Serbia", "0x081A", ""},  {"sk-SK", "Slovak - Slovakia", "0x041B", "SKY"},
    {"sl-SI", "Slovenian - Slovenia", "0x0424", "SLV"},      {"es-AR", "Spanish - Argentina", "0x2C0A", "ESS"},
    {"es-BO", "Spanish - Bolivia", "0x400A", "ESB"},         {"es-CL", "Spanish - Chile", "0x340A", "ESL"},
    {"es-CO", "Spanish - Colombia", "0x240A", "ESO"},        {"es-CR", "Spanish - Costa Rica", "0x140A", "ESC"},
    {"es-DO", "Spanish - Dominican Republic", "0x1C0A", "ESD"}, {"es-EC", "Spanish - Ecuador", "0x300A", "ESF"},
    {"es-SV", "Spanish - El Salvador", "0x440A", "ESE"},     {"es-GT", "Spanish - Guatemala", "0x100A", "ESG"},
    {"es-HN", "Spanish - Honduras", "0x480A", "ESH"},        {"es-MX", "Spanish - Mexico", "0x080A", "ESM"},
    {"es-NI", "Spanish - Nicaragua", "0x4C0A", "ESI"},       {"es-PA", "Spanish - Panama", "0x180A", "ESA"},
    {"es-PY", "Spanish - Paraguay", "0x3C0A", "ESZ"},        {"es-PE", "Spanish - Peru", "0x280A", "ESR"},
    {"es-PR", "Spanish - Puerto Rico", "0x500A", "ESU"},     {"es-ES", "Spanish - Spain", "0x0C0A", ""},
    {"es-UY", "Spanish - Uruguay", "0x380A", "ESY"},         {"es-VE", "Spanish - Venezuela", "0x200A", "ESV"},
    {"sw-KE", "Swahili - Kenya", "0x0441", ""},              {"sv-FI", "Swedish - Finland", "0x081D", "SVF"},
    {"sv-SE", "Swedish - Sweden", "0x041D", ""},             {"syr-SY", "Syriac - Syria", "0x045A", ""},
    {"ta-IN", "Tamil - India", "0x0449", ""},                {"tt-RU", "Tatar - Russia", "0x0444", ""},
    {"te-IN", "Telugu - India", "0x044A", ""},               {"th-TH", "Thai - Thailand", "0x041E", "THA"},
    {"tr-TR", "Turkish - Turkey", "0x041F", "TRK"},          {"uk-UA", "Ukrainian - Ukraine", "0x0422", "UKR"},
    {"ur-PK", "Urdu - Pakistan", "0x0420", "URD"},           {"Cy-uz-UZ", "Uzbek (Cyrillic) - Uzbekistan", "0x0843", "UZB"},
    {"Lt-uz-UZ", "Uzbek (Latin) - Uzbekistan", "0x0443", "UZB"}, {"vi-VN", "Vietnamese - Vietnam", "0x042A", "VIT"},
};
// clang-format on

// A sorted index: the keys in collation order, each with its table entry.
struct IndexItem {
    std::string key;
    std::size_t entry;
};
using Index = std::vector<IndexItem>;

// Unicode root collation at secondary strength: case is ignored, accents and punctuation are not.
// Fixed on purpose, so that the searches below find the same entry whatever the user's locale.
class RootCollator {
public:
    RootCollator()
    {
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open("", &status);
        if (U_FAILURE(status))
            throw Exception(std::string("Cannot open the root collation: ") + u_errorName(status));
        ucol_setStrength(collator_, UCOL_SECONDARY);
    }
    ~RootCollator() { ucol_close(collator_); }
    RootCollator(const RootCollator&) = delete;
    RootCollator& operator=(const RootCollator&) = delete;

    int compare(std::string_view a, std::string_view b) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = ucol_strcollUTF8(collator_, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                    static_cast<int32_t>(b.size()), &status);
        return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    }

private:
    UCollator* collator_ = nullptr;
};

Index BuildIndex(const RootCollator& collator, const char* what, std::string (*key)(const TLanguage&))
{
    Index index;
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        index.push_back({key(kTable[i]), i});
    std::sort(index.begin(), index.end(),
              [&](const IndexItem& a, const IndexItem& b) { return collator.compare(a.key, b.key) < 0; });
    for (std::size_t i = 1; i < index.size(); ++i)
        if (collator.compare(index[i - 1].key, index[i].key) == 0)
            RaiseProgrammingError(Format("duplicate %s in the language table: %s", {what, index[i].key}));
    return index;
}

struct Indexes {
    Index byCode;     // lower-cased codes
    Index byName;     // lower-cased names
    Index byCulture;  // as stored; nothing searches it, it checks the table for duplicates
};

const Indexes& TheIndexes()
{
    static const Indexes indexes = [] {
        const RootCollator collator;
        return Indexes{
            BuildIndex(collator, "code", [](const TLanguage& l) { return AnsiLowerCase(l.Code); }),
            BuildIndex(collator, "name", [](const TLanguage& l) { return AnsiLowerCase(l.Name); }),
            BuildIndex(collator, "culture", [](const TLanguage& l) { return l.Culture; }),
        };
    }();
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
    const TLanguage* entry = nullptr;
    if (!language.empty() && !territory.empty())
        entry = FindByCode(language + "-" + territory);
    if (!entry && !language.empty()) {
        const std::string prefix = AnsiLowerCase(language) + "-";
        for (const IndexItem& item : TheIndexes().byCode)
            if (item.key.starts_with(prefix)) {
                entry = &kTable[item.entry];
                break;
            }
    }
    if (!entry)
        return "English";
    // Entries without a dash ("Macedonian (FYROM)") name the language as a whole.
    const std::string name = NameBeforeDash(*entry);
    return name.empty() ? entry->Name : name;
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
    if (AnsiSameText(std::string_view(base).substr(0, 8), "tchinese"))
        return "zh-CHT";
    const TLanguage named = FindLanguageByName(base);
    if (!IsEmptyLanguage(named) && AnsiSameText(NameBeforeDash(named), base))
        return named.Code;
    if (FindByCode(base))
        return base;
    const Index& codes = TheIndexes().byCode;
    const TLanguage* found = FirstContaining(codes, base + "-");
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
    const std::vector<std::string> names = ListFiles(folder, mask);
    if (names.empty())
        return "";
    const std::string result = IncludeTrailingPathDelimiter(folder) + names.front();
    LogInfo("    found partial-name: " + result);
    return result;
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

    std::string result;
    if (same(languageName, named.Name))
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
    if (AnsiSameText(actual, configured) || AnsiSameText(actual.substr(0, configured.size()), configured)) return {};
    return LoadStrFmt(-1,
                      "Configured language name \"%s\" does not have an existing corresponding language file. Using "
                      "language \"%s\" instead.",
                      {configured, actual});
}

std::vector<TLanguageData> ListLanguageFiles(std::string_view folder)
{
    std::vector<TLanguageData> list;
    for (const std::string& entry : ListFiles(folder, "*.ini")) {
        std::string base = ChangeFileExt(entry, "");
        const std::string ext = ExtractFileExt(base);
        const std::string code = ext.empty() ? "" : ext.substr(1);  // German.de-DE.ini
        base = ChangeFileExt(base, "");
        if (base.empty())
            continue;
        const std::string_view first = LeftChars(base, 1);
        base = AnsiUpperCase(first) + base.substr(first.size());
        const std::string fileCode = code.empty() ? FileNameToLanguageCode(entry, lcfEmpty) : code;
        TLanguageData data{base, {}, entry};
        if (!fileCode.empty()) {
            const TLanguage* found = FindByCode(fileCode);
            if (!found) {
                // A backup or a mistyped code must not keep the other languages from the list.
                LogFmt("  dialog skips language file %s: %s is no culture code", {entry, fileCode}, lvWarning);
                continue;
            }
            data.language = *found;
        }
        const std::string primary = fileCode.substr(0, fileCode.find('-'));
        if (!code.empty() || AnsiSameText(base, fileCode) || AnsiSameText(base, primary))
            data.displayName = data.language.Name;
        LogInfo("  dialog found language: " + entry + " as " + data.displayName);
        list.push_back(std::move(data));
    }
    return list;
}

void InitializeLangUtilsUnit()
{
    LogInfo("LangUtils - init");
    TheIndexes();
    LogInfo("LangUtils - init - done");
}

void FinalizeLangUtilsUnit()
{
    LogInfo("LangUtils - finit");
    LogInfo("LangUtils - finit - done");
}

}  // namespace kelvara
