// The identity's web addresses, each with the tracking query, and the update schedule.
#include <cmath>

#include "Common/HelpViewer.h"
#include "Common/Registration.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara {

// Encodes byte by byte, so a multi-byte UTF-8 character yields one %XX group per byte. A space
// becomes %20 rather than a plus sign.
std::string URLEncode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char may be signed; the unsigned copy keeps byte >> 4 within 0 to 15, so byte
        // 0xE9 indexes hex at 14 and 9 and gives %E9.
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '*' || byte == '-' || byte == '.' || byte == '_') {
            out += ch;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

// The first separator depends on whether url already has a query, so the result is sure to contain
// a question mark. Callers rely on that when they append further fields with a plain ampersand.
std::string TRegistration::trackURL(std::string_view url, std::string_view source) const
{
    std::string result(url);
    result += url.find('?') != std::string_view::npos ? "&" : "?";
    result += "src=" + Installer();
    result += "&application=" + URLEncode(programName);
    result += "&ver=" + URLEncode(version);
    result += "&source=" + URLEncode(source);
    return result;
}

std::string TRegistration::QuorvaneHomePage(std::string_view source) const
{
    return trackURL(fQuorvaneHomePage, source);
}

std::string TRegistration::productHomePage(std::string_view source) const
{
    return trackURL(fproductHomePage, source);
}

std::string TRegistration::supportPage(std::string_view source) const
{
    return trackURL(fsupportPage, source) + "&email=" + URLEncode(EmailAddress()) + "&first=" + URLEncode(FirstName()) +
           "&last=" + URLEncode(LastName());
}

std::string TRegistration::languagePage(std::string_view source) const
{
    return trackURL(fQuorvaneHomePage + "/languages.html", source);
}

std::string TRegistration::chatSupportPage(std::string_view source) const
{
    return trackURL(WebSites().ChatSupportPage, source);
}

std::string TRegistration::installPage(std::string_view source) const
{
    return trackURL(fQuorvaneHomePage + "/templates/install.html", source) + "&first=" + URLEncode(FirstName()) +
           "&email=" + URLEncode(EmailAddress());
}

std::string TRegistration::uninstallPage(std::string_view source) const
{
    return trackURL(fQuorvaneHomePage + "/templates/uninstall.html", source) + "&first=" + URLEncode(FirstName()) +
           "&email=" + URLEncode(EmailAddress());
}

// The folder on the site is the program name in lower case with its spaces removed, so a program
// called "My Tool" is looked up under "mytool".
std::string TRegistration::troubleshootingPage(std::string_view source) const
{
    std::string folder = AnsiLowerCase(programName);
    std::erase(folder, ' ');
    return trackURL(fQuorvaneHomePage + "/" + folder + "/troubleshooting.html", source);
}

std::string TRegistration::eGroupsURL(std::string_view groupname) const
{
    return WebSites().MailingListSite + "/subscribe/" + std::string(groupname) + "?user=" + EmailAddress();
}

std::string TRegistration::eGroupsSubscribeURL() const
{
    return eGroupsURL(eGroupName);
}

std::string TRegistration::eGroupsSubscribeEmail() const
{
    return eGroupName + "-subscribe@" + WebSites().MailingListDomain;
}

std::string TRegistration::tellAFriend() const
{
    return "mailto:" + WebSites().TellAFriendRecipient + "?Subject=" + programName;
}

std::string TRegistration::supportEmail() const
{
    return WebSites().SupportEmail;
}

// Answers true at most once per due date, because a true answer also moves the date on; asking is
// therefore not free of effect. A date of zero switches the check off, and a run with command-line
// parameters neither asks nor moves the date.
bool TRegistration::updateRequired()
{
    if (DateForUpdateCheck == 0 || !platform::ParamList().empty()) return false;
    const TDateTime today = std::floor(platform::LocalNow());
    if (today < DateForUpdateCheck) return false;
    // Counts from today, not from the missed date: if the check was due on day 100 and the program
    // runs at 103.6, today is 103 and the next check falls on day 110.
    DateForUpdateCheck = today + 7;
    return true;
}

std::intptr_t TRegistration::ShowHelpContents()
{
    return ShowHelp(HH_DISPLAY_TOC);
}

std::intptr_t TRegistration::ShowHelpIndex()
{
    return ShowHelp(HH_DISPLAY_INDEX);
}

}  // namespace kelvara
