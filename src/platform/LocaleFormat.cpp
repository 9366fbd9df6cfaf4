// The date and time forms of the user's locale (LC_TIME), for the format-settings record.
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace kelvara {

namespace {

// The locale that LC_TIME takes from the environment, by the C library's precedence.
std::string TimeLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "";
}

// No locale chosen: the built-in forms stay, as they always were.
bool IsPlainCLocale(std::string_view name)
{
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

// A format of the C library's (strftime) as fields and the literal text between them.
struct Piece {
    bool field;
    std::string text;  // a field's format token, or literal text
};

const char* Composite(char conversion)
{
    switch (conversion) {
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    case 'r': return "%I:%M:%S %p";
    default: return nullptr;
    }
}

// The pieces of format; nothing when it holds a conversion that has no format token (an era, the
// locale's other digits).
std::optional<std::vector<Piece>> Pieces(std::string_view format)
{
    std::vector<Piece> pieces;
    const auto literal = [&pieces](std::string_view text) {
        if (pieces.empty() || pieces.back().field)
            pieces.push_back({false, ""});
        pieces.back().text += text;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal(format.substr(i, 1));
            continue;
        }
        if (++i == format.size())
            return std::nullopt;
        // Conversions that stand for a whole format of their own.
        if (const char* inner = Composite(format[i])) {
            auto innerPieces = Pieces(inner);
            pieces.insert(pieces.end(), innerPieces->begin(), innerPieces->end());
            continue;
        }
        const char* token = nullptr;
        switch (format[i]) {
        case 'd': token = "dd"; break;
        case 'e': token = "d"; break;
        case 'm': token = "mm"; break;
        case 'Y': token = "yyyy"; break;
        case 'y': token = "yy"; break;
        case 'b':
        case 'h': token = "mmm"; break;
        case 'B': token = "mmmm"; break;
        case 'a': token = "ddd"; break;
        case 'A': token = "dddd"; break;
        case 'H':
        case 'k': token = "h"; break;  // the hour as a field; only its separator is read
        case 'I':
        case 'l': token = "h"; break;
        case 'M': token = "n"; break;
        case 'S': token = "s"; break;
        case 'p': token = "ampm"; break;
        case 'n':
        case 't': literal(" "); continue;
        case '%': literal("%"); continue;
        default: return std::nullopt;
        }
        pieces.push_back({true, token});
    }
    return pieces;
}

// A literal as the record's formats write it: quoted, since letters there are tokens.
std::string Quoted(const std::string& text)
{
    const char quote = text.find('"') == std::string::npos ? '"' : '\'';
    return quote + text + quote;
}

}  // namespace

TFormatSettings FormatSettingsOfLocale(std::string_view dateFormat, std::string_view timeFormat)
{
    TFormatSettings settings;
    if (const auto pieces = Pieces(dateFormat); pieces && !pieces->empty()) {
        // One character between every two fields is the date separator, written "/" in the
        // format; any other literal text is kept as it stands.
        std::optional<char> separator;
        bool single = true;
        for (size_t i = 1; i + 1 < pieces->size(); ++i) {
            const Piece& piece = (*pieces)[i];
            if (piece.field)
                continue;
            if (piece.text.size() != 1 || (separator && *separator != piece.text[0]))
                single = false;
            separator = piece.text[0];
        }
        single = single && separator && !std::isalnum(static_cast<unsigned char>(*separator));
        std::string format;
        for (size_t i = 0; i < pieces->size(); ++i) {
            const Piece& piece = (*pieces)[i];
            if (piece.field)
                format += piece.text;
            else if (single && i > 0 && i + 1 < pieces->size())
                format += '/';
            else
                format += Quoted(piece.text);
        }
        settings.ShortDateFormat = format;
        if (single)
            settings.DateSeparator = *separator;
    }
    if (const auto pieces = Pieces(timeFormat)) {
        // The text between the hour and the minutes.
        for (size_t i = 0; i + 2 < pieces->size(); ++i) {
            const Piece& hour = (*pieces)[i];
            const Piece& between = (*pieces)[i + 1];
            if (hour.field && hour.text == "h" && !between.field && (*pieces)[i + 2].text == "n") {
                if (between.text.size() == 1)
                    settings.TimeSeparator = between.text[0];
                break;
            }
        }
    }
    return settings;
}

TFormatSettings LocaleFormatSettings()
{
    const std::string name = TimeLocaleName();
    if (IsPlainCLocale(name))
        return {};
    const locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!locale)
        return {};  // not installed: the C library falls back to "C" as well
    TFormatSettings settings = FormatSettingsOfLocale(nl_langinfo_l(D_FMT, locale), nl_langinfo_l(T_FMT, locale));
    freelocale(locale);
    return settings;
}

}  // namespace kelvara
