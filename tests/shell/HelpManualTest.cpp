// The HTML manual beside the program: every help context that a form carries or an error raises
// lands on an anchor of an existing page, the pages are well-formed, and every link inside them
// resolves. The pages are also kept well-formed XML, so that one parser reads them all here.
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Common/HelpViewer.h"
#include "shell/StringLoader.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

const std::string HelpFile = KELVARA_DATA_DIR "/install/kelvapp.chm";
// Derived from HelpFile, which has to stay defined above it: constants of one file are initialized
// in the order of their definition.
const fs::path Manual = HelpManualFolder(HelpFile);

// The ids of a page's elements.
std::set<std::string> Anchors(const fs::path& page)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(page.c_str());
    // A function that returns a value can't use ASSERT, so a page that doesn't parse is reported
    // here and the ids found so far are returned.
    EXPECT_TRUE(parsed) << page << ": " << parsed.description() << " at " << parsed.offset;
    std::set<std::string> ids;
    for (const pugi::xpath_node& node : document.select_nodes("//*[@id]")) ids.insert(node.node().attribute("id").value());
    return ids;
}

// A file URL's page and fragment; the page must lie in the manual.
void ExpectResolves(const std::string& url, const std::string& from)
{
    SCOPED_TRACE(url + " in " + from);
    const QUrl parsed(QString::fromStdString(url));
    ASSERT_TRUE(parsed.isLocalFile());
    const fs::path page = parsed.toLocalFile().toStdString();
    // A failed ASSERT ends this helper alone, so the caller goes on to check its other links.
    ASSERT_TRUE(fs::is_regular_file(page));
    // Both sides name the same folder only if Manual ends with a slash, as parent_path then
    // removes nothing but the slash. Pages in subfolders are not accepted.
    EXPECT_EQ(page.parent_path(), Manual.parent_path());
    if (parsed.hasFragment()) {
        EXPECT_THAT(Anchors(page), testing::Contains(parsed.fragment().toStdString()));
    }
}

// Looks at the folder itself, not below it, and returns the pages in no particular order.
std::vector<fs::path> Pages()
{
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(Manual))
        if (entry.path().extension() == ".html") pages.push_back(entry.path());
    return pages;
}

TEST(HelpManual, EveryHelpContextOfTheFormsLandsOnAnAnchor)
{
    struct Case {
        const char* carrier;
        int context;
    };
    // A form that gets a new help context needs a row here. The error's context is read from an
    // exception object, so it follows the class without a constant in this table.
    const Case cases[] = {
        {"main window, page 1. Actions", hcActionsPage},
        {"main window, File menu", hcFileMenu},
        {"main window, Help menu", hcHelpMenu},
        {"language file escape error", EUnescapeError("").HelpContext()},
        {"User Information dialog", hcUserInformation},
        {"web update dialog", hcUpdateDialog},
    };
    std::set<int> carried;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carrier);
        carried.insert(c.context);
        const std::string url = HelpContextUrl(HelpFile, c.context);
        EXPECT_THAT(url, testing::EndsWith("#context-" + std::to_string(c.context)));
        ExpectResolves(url, "HelpContextUrl");
    }
    const std::vector<int> known = KnownHelpContexts();
    // Compares in both directions: a context used above but unknown to the viewer fails, and so
    // does a known one that no row carries.
    EXPECT_EQ(carried, std::set<int>(known.begin(), known.end()));

    ExpectResolves(HelpPageUrl(HelpFile, HH_DISPLAY_TOC), "HelpPageUrl");
    ExpectResolves(HelpPageUrl(HelpFile, HH_DISPLAY_INDEX), "HelpPageUrl");
}

TEST(HelpManual, EveryLinkResolvesAndTheContentsReachEveryPage)
{
    std::set<std::string> fromContents;
    for (const fs::path& page : Pages()) {
        SCOPED_TRACE(page.string());
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(page.c_str()));
        EXPECT_TRUE(document.select_node("/html/head/title")) << "no title";
        for (const char* attribute : {"href", "src"}) {
            for (const pugi::xpath_node& node : document.select_nodes((std::string("//*[@") + attribute + "]").c_str())) {
                const std::string target = node.node().attribute(attribute).value();
                // A colon would mean a scheme such as http: or mailto:, so links may consist of a
                // file name, a fragment or both.
                ASSERT_EQ(target.find(':'), std::string::npos) << "leaves the manual: " << target;
                // "page.html#a" gives "page.html". "#a" gives an empty name, which stands for the
                // page itself. Without a # the whole target is kept, so the sizes compared below
                // are equal and nothing is appended.
                const std::string file = target.substr(0, target.find('#'));
                const QUrl url = QUrl::fromLocalFile(QString::fromStdString((file.empty() ? page : Manual / file).string()));
                std::string resolved = url.toString(QUrl::FullyEncoded).toStdString();
                // The fragment is added after the conversion to a URL; as part of the path its #
                // would be encoded as %23 and no longer separate anything.
                if (file.size() != target.size()) resolved += target.substr(file.size());
                ExpectResolves(resolved, page.filename().string());
                if (page.filename() == "contents.html") fromContents.insert(file);
            }
        }
    }
    // Needs a second loop, since contents.html can turn up at any point of the first one.
    for (const fs::path& page : Pages()) {
        if (page.filename() != "contents.html") {
            EXPECT_TRUE(fromContents.count(page.filename().string())) << page;
        }
    }
}

TEST(HelpManual, ThePagesAreWellFormedHtml)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    for (const fs::path& page : Pages()) {
        SCOPED_TRACE(page.string());
        QProcess lint;
        // Has to be set before the start. xmllint writes its complaints to the error channel, and
        // merged they are read together with the normal output.
        lint.setProcessChannelMode(QProcess::MergedChannels);
        // With --noout the parsed page is not printed, so whatever is still read below is a
        // complaint. --html selects the HTML parser, while the other tests read the same pages as
        // XML.
        lint.start(xmllint, {QStringLiteral("--html"), QStringLiteral("--noout"), QString::fromStdString(page.string())});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0);
        EXPECT_EQ(lint.readAll().toStdString(), "");
    }
}

}  // namespace
}  // namespace kelvara
