// The fields of a message's header block. A field starts a line (the block's first line too) with
// its name, which obsolete syntax may follow with blanks before the colon ("Date  :"); lines that
// begin with a blank continue it. Names are compared whole and without regard to case, so
// "X-Received:" is no "Received:" field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

struct THeaderField {
    // The whole field unfolded (its line ends before continuation lines removed), without
    // trailing blanks and control characters.
    std::string Text;
    // The position of the colon after the name in Text.
    std::size_t Colon = 0;

    // What follows the colon.
    std::string Body() const { return Text.substr(Colon + 1); }
};

// Every field of that name, in the order of the block.
std::vector<THeaderField> HeaderFields(std::string_view headers, std::string_view name);

// A field's text with each comment (in parentheses, which nest; "\" quotes the next character)
// replaced by a blank; an unclosed comment runs to the end.
std::string WithoutComments(std::string_view text);

}  // namespace kelvara
