// Text from outside (a participant's name from an e-mail sender, a location, a file name) written
// into the chart page. The page declares iso-8859-1 while the clipboard carries it as UTF-8, so it
// must stay plain ASCII whichever way it is read.
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

// utf8 with & < > " written as entities and every character beyond ASCII as a decimal character
// reference ("Zoë" gives "Zo&#235;"). Bytes that are not UTF-8 become U+FFFD (&#65533;).
std::string HtmlText(std::string_view utf8);

}  // namespace kelvara
