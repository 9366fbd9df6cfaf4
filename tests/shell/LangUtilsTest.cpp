/*
 * Looks languages up by name, code, session locale, file name and folder search, and compares the
 * code, name or path that comes back. The fixture supplies a language folder below the test's
 * root, a running log and an English locale. Tests then fill that folder with small .ini files and
 * change LC_ALL, LC_MESSAGES or LANG to steer the answer. The searches also rewrite a string
 * passed in by the caller, so both the returned path and that string are checked. Several tests
 * finish by reading the log, which has to be running before the first lookup.
 */
#include "shell/LangUtils.h"

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "platform/Exception.h"
#include "platform/TextCase.h"
#include "support/LoggingFixture.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The base fixture is set up before the logging unit and torn down after it, so the unit runs only
// while the base's root and environment exist.
class LangUtilsTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeLoggingUnit();
        setLocale("en_US.UTF-8");
        folder_ = root() / "Documents/Quorvane/Kelvara/Languages";
        fs::create_directories(folder_);
    }

    void TearDown() override
    {
        FinalizeLoggingUnit();
        LoggingTestBase::TearDown();
    }

    // The user's message locale as a session sets it.
    void setLocale(const char* lang)
    {
        // Both variables take precedence over LANG. Left over from the developer's own session,
        // either one would decide the language and the value set here would have no effect.
        env().unset("LC_ALL");
        env().unset("LC_MESSAGES");
        env().set("LANG", lang);
    }

    // The file helper of the root is given a path relative to the root, so the absolute path of
    // the folder is converted first. Each file holds just an empty [global] section, since these
    // tests look at names and not at contents.
    void writeLanguageFiles(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            root().writeFile((folder_ / name).lexically_relative(root().path()).string(), "[global]\n");
    }

    std::string folder() const { return folder_.string(); }

    fs::path folder_;
};

TEST_F(LangUtilsTest, TableAndIndexes)
{
    // Pins the size of the table, so an entry lost or added by accident shows up here.
    EXPECT_EQ(LanguageTable().size(), 136u);
    InitializeLangUtilsUnit();
    FinalizeLangUtilsUnit();
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("LangUtils - init - done"));

    // The first search builds the indexes: a duplicate in the table would raise here.
    // Name order is the fixed root collation: "Chinese - China" before "Chinese (Simplified)",
    // which plain byte order would reverse.
    EXPECT_EQ(FindLanguageByName("Chinese").Code, "zh-CN");
    // A bare language name gives the first entry in name order, whatever the case of the search
    // text: "english" finds "English - Australia" before the United States, and "German" finds
    // Austria before Germany. "Bokmål" shows that the text may also stand inside a name.
    EXPECT_EQ(FindLanguageByName("english").Code, "en-AU");
    EXPECT_EQ(FindLanguageByName("German").Code, "de-AT");
    EXPECT_EQ(FindLanguageByName("Bokmål").Code, "nb-NO");
    // An unknown name gives an empty language without raising; callers that need a result use
    // FindLanguageByNameOrRaise, checked below. A search by code differs: an unknown code raises
    // by itself.
    EXPECT_TRUE(IsEmptyLanguage(FindLanguageByName("Klingon")));
    // Codes match in any case, but the entry comes back with the table's own spelling: "cy-AZ-az"
    // finds "Cy-az-AZ".
    EXPECT_EQ(FindLanguageByCode("EN-us").Name, "English - United States");
    EXPECT_EQ(FindLanguageByCode("cy-AZ-az").Code, "Cy-az-AZ");
    try {
        FindLanguageByCode("bak");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot find language by code bak");
    }
    EXPECT_THROW(FindLanguageByNameOrRaise("Klingon"), Exception);

    // A code is split at its last dash, so "Cy-az-AZ" gives "Cy-az" and "AZ" and the script stays
    // with the language. The expected name part is empty for zh-CHS and mk-MK, so a name without a
    // country part gives an empty string and not the whole name.
    const struct {
        const char* code;
        const char* before;
        const char* after;
        const char* nameBefore;
    } parts[] = {
        {"en-US", "en", "US", "English"},
        {"Cy-az-AZ", "Cy-az", "AZ", "Azeri (Cyrillic)"},
        {"zh-CHS", "zh", "CHS", ""},
        {"mk-MK", "mk", "MK", ""},
    };
    for (const auto& p : parts) {
        const TLanguage l = FindLanguageByCode(p.code);
        EXPECT_EQ(CodeBeforeDash(l), p.before) << p.code;
        EXPECT_EQ(CodeAfterDash(l), p.after) << p.code;
        EXPECT_EQ(NameBeforeDash(l), p.nameBefore) << p.code;
    }
    // de-AT and de-CH share the primary language but are different cultures, which separates the
    // two comparisons.
    EXPECT_TRUE(SamePrimaryLanguage(FindLanguageByCode("de-AT"), FindLanguageByCode("de-CH")));
    EXPECT_FALSE(SameLanguage(FindLanguageByCode("de-AT"), FindLanguageByCode("de-CH")));
}

TEST_F(LangUtilsTest, LocalLanguageFollowsTheMessageLocale)
{
    // Each row gives the three variables in their order of precedence, then the expected name and
    // code. A null pointer leaves the variable unset, while "" sets it to an empty value; the row
    // with the empty LC_ALL shows that LC_MESSAGES then decides.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* name;
        const char* code;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", "English", "en-AU"},
        {nullptr, nullptr, "de_DE.UTF-8", "German", "de-AT"},
        {nullptr, nullptr, "C", "English", "en-AU"},
        {nullptr, nullptr, "POSIX", "English", "en-AU"},
        {nullptr, nullptr, nullptr, "English", "en-AU"},
        {nullptr, nullptr, "de_AT@euro", "German", "de-AT"},
        {nullptr, nullptr, "fr", "French", "fr-BE"},
        {nullptr, nullptr, "zh_TW.Big5", "Chinese", "zh-CN"},
        {nullptr, nullptr, "mk_MK", "Macedonian (FYROM)", "mk-MK"},
        {nullptr, nullptr, "tlh_XX", "English", "en-AU"},  // a language the table lacks
        {nullptr, "de_CH.UTF-8", "en_US.UTF-8", "German", "de-AT"},
        {"C", "de_CH.UTF-8", "en_US.UTF-8", "English", "en-AU"},
        {"", "nl_NL", "en_US", "Dutch", "nl-BE"},  // empty means unset
        // Languages the table files by script, and Norwegian by its written standards.
        {nullptr, nullptr, "sr_RS.UTF-8", "Serbian", "Cy-sr-SP"},
        {nullptr, nullptr, "sr_RS@latin", "Serbian", "Cy-sr-SP"},
        {nullptr, nullptr, "az_AZ.UTF-8", "Azeri", "Cy-az-AZ"},
        {nullptr, nullptr, "uz_UZ.UTF-8@cyrillic", "Uzbek", "Cy-uz-UZ"},
        {nullptr, nullptr, "no_NO.UTF-8", "Norwegian", "nb-NO"},
        {nullptr, nullptr, "nb_NO.UTF-8", "Norwegian (Bokmål)", "nb-NO"},
        {nullptr, nullptr, "nn_NO.UTF-8", "Norwegian (Nynorsk)", "nn-NO"},
        // The locales' two-letter code of Dhivehi is the table's "div".
        {nullptr, nullptr, "dv_MV", "Dhivehi", "div-MV"},
        {nullptr, nullptr, "dv_MV.UTF-8", "Dhivehi", "div-MV"},
    };
    for (const auto& c : cases) {
        // The environment carries over from one row to the next, so every variable is either set
        // or unset in each round. Skipping the null ones would let a value from an earlier row
        // win.
        for (const auto& [variable, value] :
             {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_MESSAGES", c.lcMessages}, std::pair{"LANG", c.lang}}) {
            if (value)
                env().set(variable, value);
            else
                env().unset(variable);
        }
        // The name is the bare language and the code belongs to the first table entry found for
        // it, so the territory of the locale is lost: de_CH gives "German" and then de-AT.
        EXPECT_EQ(LocalLanguageName(), c.name) << (c.lang ? c.lang : "unset");
        EXPECT_EQ(LocalLanguage().Code, c.code) << (c.lang ? c.lang : "unset");
        EXPECT_EQ(LocalLanguageCode(), c.code);
    }
}

// Every culture of the table as a session's locale ("lt_LT.UTF-8" for lt-LT; locales name no
// script, so "az_AZ.UTF-8" for Lt-az-AZ) gives its own language, along the start-up's path: the
// language name, its table entry, and the language file of that name in the user's folder.
TEST_F(LangUtilsTest, EveryCultureOfTheTableGivesItsOwnLanguage)
{
    // The language of a code, after a script and before the territory ("Cy-sr-SP": "sr").
    const auto languageOf = [](const std::string& code) {
        // In "Cy-sr-SP" the dashes are at 2 and 5, so the two characters from position 3 are
        // taken: "sr". In "lt-LT" both searches find the same dash and the part before it is the
        // language.
        const std::size_t last = code.rfind('-');
        const std::size_t first = code.find('-');
        return AnsiLowerCase(first == last ? code.substr(0, first) : code.substr(first + 1, last - first - 1));
    };
    // Files of the scripts' cultures, whose codes begin like Lithuanian's ("Lt-sr-SP").
    writeLanguageFiles({"English.ini", "Lt-sr-SP.ini", "Lt-az-AZ.ini", "Cy-uz-UZ.ini"});
    for (const TLanguage& culture : LanguageTable()) {
        const std::string language = languageOf(culture.Code);
        // "Cy-sr-SP" becomes "sr_SP.UTF-8" and "lt-LT" becomes "lt_LT.UTF-8". The table's "div" is
        // written "dv", the code that locales use for Dhivehi.
        const std::string locale = (language == "div" ? "dv" : language) + "_" + CodeAfterDash(culture) + ".UTF-8";
        SCOPED_TRACE(locale + " for " + culture.Code);
        setLocale(locale.c_str());
        const std::string name = LocalLanguageName();
        // Had the lookup fallen back to English for a culture of another language, the table's
        // name would not contain the answer and the check would fail.
        EXPECT_THAT(culture.Name, HasSubstr(name));
        // Only the languages are compared, because the local entry is the first one for the
        // language and may be of another country: for de-CH it is de-AT.
        EXPECT_EQ(languageOf(LocalLanguage().Code), language);

        // English.ini lies in the folder for the whole loop as the file a wrong search could fall
        // back to. The steps below would delete it at their end.
        if (name == "English")
            continue;
        writeLanguageFiles({(name + ".ini").c_str()});
        std::string actual = name;
        // The search is given the user's folder and goes to the Languages folder inside it, hence
        // the parent path. The empty last argument means there is no copy step.
        EXPECT_EQ(LanguageNameToFile(name, actual, false, folder_.parent_path().string(), {}),
                  (folder_ / (name + ".ini")).string());
        EXPECT_EQ(languageOf(FindLanguageByName(actual).Code), language) << actual;
        // Removed again, so the next culture cannot be served by the file of this one.
        fs::remove(folder_ / (name + ".ini"));
    }
    // Lithuanian once more by itself, with the files of the Latin script still in the folder: a
    // search that took "Lt-" for the language could pick "Lt-sr-SP.ini". The name passed in also
    // grows from "Lithuanian" to the full table name.
    setLocale("lt_LT.UTF-8");
    std::string actual = "Lithuanian";
    writeLanguageFiles({"Lithuanian.ini"});
    EXPECT_EQ(LanguageNameToFile(LocalLanguageName(), actual, false, folder_.parent_path().string(), {}),
              (folder_ / "Lithuanian.ini").string());
    EXPECT_EQ(actual, "Lithuanian - Lithuania");
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr(R"(for language "Lithuanian". Local language is: Lithuanian)"));
}

TEST_F(LangUtilsTest, FileNameToLanguageCode)
{
    // The name without its extension is read in several ways, and the rows show which one wins:
    // "German" is a language name, "en-US" a whole code, "lt" the language part of a code and "US"
    // a piece found inside one. With lcfEmpty, a name that fits none of these gives an empty code.
    const struct {
        const char* file;
        int fallback;
        const char* code;
    } cases[] = {
        {"schinese.ini", lcfEmpty, "zh-CHS"},
        {"SChinese.ini", lcfEmpty, "zh-CHS"},
        {"tchinese-big5.ini", lcfEmpty, "zh-CHT"},
        {"German.ini", lcfEmpty, "de-AT"},
        {"Chinese.ini", lcfEmpty, "zh-CN"},
        {"en-US.ini", lcfEmpty, "en-US"},
        {"EN-us.ini", lcfEmpty, "EN-us"},  // a code is answered as written
        {"en.ini", lcfEmpty, "en-AU"},
        {"lt.ini", lcfEmpty, "lt-LT"},  // not the Latin script's "Lt-az-AZ"
        {"sr.ini", lcfEmpty, "Cy-sr-SP"},
        {"US.ini", lcfEmpty, "en-US"},  // contained in a code
        {"Klingon.ini", lcfEmpty, ""},
        {"Klingon.ini", lcfEnglishUS, "en-US"},
        {"Klingon.ini", lcfLocal, "en-AU"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameToLanguageCode(c.file, c.fallback), c.code) << c.file << " " << c.fallback;
    // The value 3 is a fallback the function does not handle. It raises here because "Klingon"
    // matches nothing and the fallback is needed, while "German" below never gets that far.
    EXPECT_THROW(FileNameToLanguageCode("Klingon.ini", 3), ENotImplemented);
    EXPECT_EQ(FileNameToLanguageCode("German.ini", 3), "de-AT");  // the fallback only matters on no match
}

// The search in one folder with the checks off, as the program calls it: the configured name, the
// files present, and the file and language found - on an English and on a German system.
TEST_F(LangUtilsTest, FindLanguageFileInFolder)
{
    // The rows with "German" take away the winner of the row before, which lays the order of
    // preference open: de-AT.ini, then de.ini, then AT.ini, then German.ini. On a German system
    // de-CH.ini also goes before German.ini. A full name such as "German - Germany" prefers
    // de-DE.ini, then German.de-DE.ini, and takes the latter even before de.ini.
    const struct {
        const char* locale;
        std::vector<const char*> files;
        const char* configured;
        const char* file;  // relative to the folder
        const char* actual;
    } cases[] = {
        {"en_US", {"German.ini"}, "German", "German.ini", "German - Austria"},
        {"en_US", {"German.ini", "AT.ini", "de.ini", "de-AT.ini"}, "German", "de-AT.ini", "German - Austria"},
        {"en_US", {"German.ini", "AT.ini", "de.ini"}, "German", "de.ini", "German - Austria"},
        {"en_US", {"German.ini", "AT.ini"}, "German", "AT.ini", "German - Austria"},
        {"de_DE", {"German.ini"}, "German", "German.ini", "German - Austria"},
        {"de_DE", {"German.ini", "AT.ini", "de.ini", "de-AT.ini"}, "German", "de-AT.ini", "German - Austria"},
        {"de_DE", {"German.ini", "AT.ini", "de.ini"}, "German", "de.ini", "German - Austria"},
        {"de_DE", {"German.ini", "de-CH.ini"}, "German", "de-CH.ini", "German - Austria"},  // "de-*.ini"
        {"en_US", {"en-US.ini", "en.ini"}, "English - United States", "en-US.ini", "English - United States"},
        {"en_US", {"en.ini"}, "English - United States", "en.ini", "English - United States"},
        {"en_US", {"GERMAN.INI"}, "German", "GERMAN.INI", "German - Austria"},
        {"en_US", {"Deutsch.ini"}, "Deutsch", "Deutsch.ini", "Deutsch"},
        {"en_US", {}, "Klingon", "en-AU.ini", "English - Australia"},  // does not exist
        // What the language dialog lists: "German - Germany" is German.de-DE.ini, German.ini or not.
        {"en_US", {"English.ini", "German.de-DE.ini"}, "German - Germany", "German.de-DE.ini", "German - Germany"},
        {"en_US", {"German.ini", "German.de-DE.ini"}, "German - Germany", "German.de-DE.ini", "German - Germany"},
        {"de_DE", {"German.ini", "German.de-DE.ini"}, "German - Germany", "German.de-DE.ini", "German - Germany"},
        {"en_US", {"German.ini", "German.de-DE.ini"}, "German", "German.ini", "German - Austria"},
        {"en_US", {"de-DE.ini", "German.de-DE.ini"}, "German - Germany", "de-DE.ini", "German - Germany"},
        {"en_US", {"de.ini", "German.de-DE.ini"}, "German - Germany", "German.de-DE.ini", "German - Germany"},
        {"de_DE", {}, "Klingon", "de-AT.ini", "German - Austria"},
    };
    for (const auto& c : cases) {
        // The folder is emptied for each row, since a file left from an earlier one could be
        // preferred and hide the result under test.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const char* name : c.files)
            writeLanguageFiles({name});
        setLocale(c.locale);
        // Goes in as the configured name and comes out as the name of the language found.
        // "Klingon" comes back as the local language, while "Deutsch" stays as it is because its
        // file matches by name and no table entry does.
        std::string actual = c.configured;
        EXPECT_EQ(FindLanguageFile(c.configured, folder(), actual, false, false), (folder_ / c.file).string())
            << c.locale << " " << c.configured << " " << c.files.size();
        EXPECT_EQ(actual, c.actual) << c.locale << " " << c.configured << " " << c.files.size();
    }

    // This relies on the last row above: its locale is still de_DE, which gives the "local de-AT"
    // in the message, and its folder is empty. The string passed in is empty as well, which leaves
    // the two spaces after "actual".
    std::string actual;
    try {
        FindLanguageFile("Klingon", folder(), actual, true, true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), R"(Cannot find language file matching "Klingon" (neither actual  nor local de-AT) in ")" +
                                   folder() + "\"");
    }
}

TEST_F(LangUtilsTest, OneLanguageFolderWhateverItsCase)
{
    const std::string user = (root() / "Documents/Quorvane/Kelvara").string();
    // With a folder present its own spelling is answered, "Languages" here and "languages" after
    // the swap below. A slash at the end of the user's folder is not doubled.
    EXPECT_EQ(LanguageFolderOf(user), user + "/Languages/");
    fs::remove_all(folder_);
    fs::create_directories(root() / "Documents/Quorvane/Kelvara/languages");
    EXPECT_EQ(LanguageFolderOf(user), user + "/languages/");
    EXPECT_EQ(LanguageFolderOf(user + "/"), user + "/languages/");

    // The install copies arrive before the search; the copy learns whether the folder existed.
    fs::remove_all(root() / "Documents/Quorvane/Kelvara/languages");
    // The first search runs with no folder, so the copy step is told false and creates it; the
    // second finds it and passes true. Both calls run the copy step, and the result of the first
    // already depends on the file it wrote.
    std::vector<bool> existed;
    const TCopyLanguageFiles copy = [&](const std::string& languageFolder, bool folderExisted) {
        existed.push_back(folderExisted);
        fs::create_directories(languageFolder);
        root().writeFile((fs::path(languageFolder) / "German.ini").lexically_relative(root().path()).string(), "");
    };
    std::string actual = "German";
    // With neither spelling on disk the folder gets the name "Languages", and German.ini is found
    // in it although it arrived during this very call.
    EXPECT_EQ(LanguageNameToFile("German", actual, false, user, copy), user + "/Languages/German.ini");
    EXPECT_EQ(actual, "German - Austria");
    EXPECT_EQ(LanguageNameToFile("German", actual, false, user, copy), user + "/Languages/German.ini");
    EXPECT_EQ(existed, (std::vector<bool>{false, true}));
    EXPECT_THAT(test::ReadFile(defaultLog()),
                HasSubstr(R"(LanguageNameToFile: looking in ")" + user +
                          R"(/Languages/" for language "German". Local language is: English)"));
}

TEST_F(LangUtilsTest, DialogListing)
{
    // Nine files are written and seven are listed: notes.txt has another extension, and "bak" in
    // german.bak.ini stands where a culture code should. The others cover a bare language name, a
    // bare code and a name with a code.
    writeLanguageFiles({"ñandú.ini", "English.ini", "German.ini", "en-US.ini", "German.de-DE.ini", "german.bak.ini", "fr.ini",
                        "Deutsch.ini", "notes.txt"});
    // A folder whose name ends in .ini must not be taken for a language file.
    fs::create_directories(folder_ / "folder.ini");
    std::vector<std::string> shown, codes, files;
    for (const TLanguageData& data : ListLanguageFiles(folder())) {
        shown.push_back(data.displayName);
        codes.push_back(data.language.Code);
        files.push_back(data.FileName);
    }
    // The three lists run in parallel, so one position describes one item. "German.de-DE.ini" is
    // shown by its culture as "German - Germany", while German.ini keeps the bare "German"
    // although its code is de-AT. Deutsch.ini and ñandú.ini have no table entry: their codes are
    // empty and the file name is shown with a capital first letter.
    EXPECT_EQ(shown, (std::vector<std::string>{"Deutsch", "English - United States", "English", "French - Belgium",
                                               "German - Germany", "German", "Ñandú"}));
    EXPECT_EQ(codes, (std::vector<std::string>{"", "en-US", "en-AU", "fr-BE", "de-DE", "de-AT", ""}));
    EXPECT_EQ(files, (std::vector<std::string>{"Deutsch.ini", "en-US.ini", "English.ini", "fr.ini",
                                               "German.de-DE.ini", "German.ini", "ñandú.ini"}));
    EXPECT_THAT(test::ReadFile(defaultLog()),
                HasSubstr("dialog skips language file german.bak.ini: bak is no culture code"));
}

// Whatever the language dialog lists can be loaded: the search for an item's text finds that file,
// or another file of that language where the search prefers names made of culture codes - of the
// same culture when the item names one ("German - Germany"), else of the same language ("German").
TEST_F(LangUtilsTest, EveryFileTheDialogListsIsFoundByItsText)
{
    writeLanguageFiles({"ñandú.ini", "English.ini", "German.ini", "en-US.ini", "German.de-DE.ini", "fr.ini", "Deutsch.ini",
                        "Chinese.zh-TW.ini", "Spanish.ini", "Spanish.es-MX.ini", "div-MV.ini", "de.ini"});
    // The local language takes part in the search, so the whole list is checked under an English,
    // a German and a Dhivehi session.
    for (const char* locale : {"en_US", "de_DE", "dv_MV"}) {
        setLocale(locale);
        const std::vector<TLanguageData> listed = ListLanguageFiles(folder());
        ASSERT_EQ(listed.size(), 12u);
        for (const TLanguageData& item : listed) {
            SCOPED_TRACE(std::string(locale) + ": " + item.displayName);
            std::string actual = item.displayName;
            const std::string found = FindLanguageFile(item.displayName, folder(), actual, false, false);
            // Leads the path found back to its item in the list, whose language can then be
            // compared with the one asked for.
            const auto foundItem = std::find_if(listed.begin(), listed.end(), [&](const TLanguageData& other) {
                return (folder_ / other.FileName).string() == found;
            });
            // A search without a match answers with a path built from the local language, such as
            // en-AU.ini, whether that file exists or not. Such a path belongs to no item and stops
            // the test here.
            ASSERT_NE(foundItem, listed.end()) << found;
            if (foundItem->FileName == item.FileName)
                continue;
            // A file without a table entry, such as Deutsch.ini, has no language by which another
            // file could replace it, so only the file itself will do.
            ASSERT_FALSE(IsEmptyLanguage(item.language)) << foundItem->FileName;
            // The text equals the full table name only when the item names a culture, and then the
            // country must match too. "German" is less than "German - Austria", so de.ini may be
            // found in place of German.ini.
            if (item.displayName == item.language.Name)
                EXPECT_TRUE(SameLanguage(foundItem->language, item.language)) << foundItem->FileName;
            else
                EXPECT_TRUE(SamePrimaryLanguage(foundItem->language, item.language)) << foundItem->FileName;
        }
    }
}

}  // namespace
}  // namespace kelvara
