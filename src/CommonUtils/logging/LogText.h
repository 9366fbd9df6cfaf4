// The text of log entries: an entry's message keeps its lines but no line of it can pass for an
// entry, and a stream dump shows what cannot be printed.
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

// What a line break in a message becomes: CR LF and a tab. An entry begins with its level name (or
// its calling place), never with a tab, so no line of a message, whoever wrote it, reads as an entry.
inline constexpr std::string_view LogContinuation = "\r\n\t";

// Appends text with each line break (CR LF, CR or LF) written as LogContinuation and every other
// character that would end or garble a line (C0 and C1 controls but tab, DEL, and the line and
// paragraph separators U+2028 and U+2029) shown as "[xHHHH]", the form of the stream dump. Linear,
// and a plain copy when there is nothing to change.
void AppendShowingControls(std::string& out, std::string_view text);

// Each UTF-16 unit of the UTF-8 bytes that is not printable (the white-space controls are) becomes
// "[x" + four upper-case hex digits + "]".
std::string ShowUnprintable(const std::string& bytes);

// Line ends made CR LF, and the trailing ones dropped.
std::string WithCrLf(std::string_view text);

}  // namespace kelvara
