// Case mapping and comparison of UTF-8 text the way the user's locale does it (Unicode case
// mapping), with a fast path for ASCII. Identifiers such as INI keys compare through these.
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);
bool AnsiSameText(std::string_view a, std::string_view b);
// Orders ASCII letters without regard to case by folding them to upper case, so "_" sorts after
// the letters; other bytes compare by code. Negative, zero or positive like memcmp.
int CompareText(std::string_view a, std::string_view b);
// The first count characters of UTF-8 text (never part of a character's bytes; a stray byte counts
// as one character).
std::string_view LeftChars(std::string_view text, std::size_t count);
// True when text begins with prefix, ignoring case; compared by character, so a prefix whose case
// forms differ in length ("ß", "ẞ") is found.
bool AnsiStartsText(std::string_view prefix, std::string_view text);
// True when text contains part, ignoring case.
bool AnsiContainsText(std::string_view text, std::string_view part);

}  // namespace kelvara
