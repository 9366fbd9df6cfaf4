// Format strings in the platform's notation: %s a text, %d a decimal number, %u unsigned, %x
// hexadecimal with upper-case digits, %f %g %e %n %m floating point, %%; with optional index "n:",
// "-" for left alignment, width and precision (for %d and %x the minimum number of digits, filled
// with zeros; "*" takes it from the arguments). Format strings come from language files, so a
// directive that does not fit its argument raises EConvertError instead of reading garbage.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kelvara {

struct TFormatSettings;

class FormatArg {
public:
    using Value = std::variant<std::int64_t, double, std::string>;

    FormatArg(int v) : value_(std::int64_t{v}) {}
    FormatArg(long v) : value_(std::int64_t{v}) {}
    FormatArg(long long v) : value_(std::int64_t{v}) {}
    FormatArg(unsigned v) : value_(std::int64_t{v}) {}
    FormatArg(unsigned long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
    FormatArg(std::string v) : value_(std::move(v)) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}

    const Value& value() const { return value_; }

private:
    Value value_;
};

// Numbers use the process-wide FormatSettings(), or the given record.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);
std::string Format(std::string_view format, std::initializer_list<FormatArg> args, const TFormatSettings& settings);

// Outside input (a header, a file's content, a command line) as an error text quotes it: the text
// itself up to maxChars characters (UTF-8, never cut inside one), else its first maxChars
// characters and "... (N bytes)" with its whole length. Keeps messages and log entries small
// whatever a sender writes.
std::string QuoteExcerpt(std::string_view text, std::size_t maxChars = 200);

}  // namespace kelvara
