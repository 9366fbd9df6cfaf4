/*
 * Builds the address of the versions file and turns the response into something the caller can
 * compare and open. FindProgramLine picks one line out of the response, ParseReleaseLine cuts that
 * line into fields and has TryReadDayNumber read its date, IsNewerRelease sets the date against
 * the build time, and ReleasePageURL settles the page. The functions share no state, and unusable
 * text comes back as nothing or as dateValid false.
 */
#include "shell/UpdateCheck.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "Common/Registration.h"
#include "CommonUtils/CommonUtils.h"
#include "platform/Encoding.h"
#include "platform/OsInformation.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the run of digits at text[at...].
std::size_t Digits(std::string_view text, std::size_t at)
{
    std::size_t n = 0;
    while (at + n < text.size() && IsDigit(text[at + n])) ++n;
    return n;
}

}  // namespace

std::string GetNetworkUserName()
{
    return platform::LoginUserName();
}

std::string VersionsFileURL(const TRegistration& registration)
{
    // Both values are encoded, so that a "&" or a blank in the user's name cannot start another
    // parameter.
    const std::string address = WebSites().QuorvaneHomePage + "/versions.txt?name=" + URLEncode(GetNetworkUserName()) +
                                "&email=" + URLEncode(registration.EmailAddress());
    return registration.trackURL(address, "updater");
}

std::optional<std::string> FindProgramLine(std::string_view response, std::string_view programName)
{
    const std::string wanted = AnsiLowerCase(programName);
    for (std::string& line : SplitLines(platform::AnsiTextToUtf8(response))) {
        const std::size_t comma = line.find(',');
        // The name must fill the whole text before the comma; blanks around it are not trimmed, so
        // "App ,1" does not match "App".
        if (comma != std::string::npos && AnsiLowerCase(std::string_view(line).substr(0, comma)) == wanted)
            return std::move(line);
    }
    return std::nullopt;
}

TReleaseInfo ParseReleaseLine(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // For "App,46000.5,,2.1" the loop collects "App", "46000.5" and an empty field, and the text
    // after the last comma adds "2.1": no page of its own, version 2.1.
    for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    if (start < line.size()) fields.push_back(line.substr(start));

    TReleaseInfo release;
    if (fields.size() > 1 && !fields[1].empty()) {
        release.dateText = fields[1];
        release.dateValid = TryReadDayNumber(fields[1], release.date);
        if (!release.dateValid) release.date = 0;
    }
    if (fields.size() > 2) release.url = fields[2];
    release.version = fields.size() > 3 && !fields[3].empty() ? std::string(fields[3]) : "Unknown";
    return release;
}

bool TryReadDayNumber(std::string_view text, double& value)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    // The sign is taken here because from_chars accepts no "+"; numberStart lies behind it.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t numberStart = at;
    std::size_t mantissaDigits = Digits(text, at);
    at += mantissaDigits;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = Digits(text, at + 1);
        mantissaDigits += fraction;
        at += 1 + fraction;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." does not.
    if (mantissaDigits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t exponentDigits = Digits(text, exponent);
        if (exponentDigits == 0) return false;
        at = exponent + exponentDigits;
    }
    if (at != text.size()) return false;
    // The grammar above admits only what from_chars reads as a finite number or reports out of range.
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [next, ec] = std::from_chars(text.data() + numberStart, end, number);
    // A value such as "1e999" fits the grammar but is reported out of range; value is written only
    // on success.
    if (ec != std::errc() || next != end || !std::isfinite(number)) return false;
    value = negative ? -number : number;
    return true;
}

bool IsNewerRelease(TDateTime release, TDateTime buildTime)
{
    // A difference of exactly 1000 ms is not newer, 1001 ms is.
    return std::round((release - buildTime) * MSecsPerDay) > 1000.0;
}

std::string ReleasePageURL(const TReleaseInfo& release, const TRegistration& registration)
{
    const bool webAddress = AnsiStartsText("http://", release.url) || AnsiStartsText("https://", release.url);
    return registration.trackURL(webAddress ? release.url : WebSites().DownloadPage, "updater");
}

}  // namespace kelvara
