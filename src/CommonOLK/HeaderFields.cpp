#include "CommonOLK/HeaderFields.h"

#include "platform/TextCase.h"

namespace kelvara {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the line that begins at `start` holds the field name followed by blanks and a colon: the
// colon's position; otherwise npos.
std::size_t ColonOfName(std::string_view headers, std::size_t start, std::string_view name)
{
    if (!AnsiSameText(headers.substr(start, name.size()), name)) return std::string_view::npos;
    std::size_t at = start + name.size();
    while (at < headers.size() && IsBlank(headers[at])) ++at;
    return at < headers.size() && headers[at] == ':' ? at : std::string_view::npos;
}

// The end of the field that begins at `start`: the line end before the next line that does not
// begin with a blank, or the end of the block.
std::size_t FieldEnd(std::string_view headers, std::size_t start)
{
    for (std::size_t lf = headers.find('\n', start); lf != std::string_view::npos;
         lf = headers.find('\n', lf + 1)) {
        if (lf + 1 >= headers.size() || !IsBlank(headers[lf + 1])) return lf;
    }
    return headers.size();
}

// Unfolding removes the line ends (CR LF, or LF alone) before the continuation lines' blanks; a
// stray CR elsewhere stays and reads as white space.
std::string Unfolded(std::string_view span)
{
    std::string field;
    for (std::size_t i = 0; i < span.size(); ++i) {
        if (span[i] == '\r' && i + 1 < span.size() && span[i + 1] == '\n') continue;
        if (span[i] != '\n') field += span[i];
    }
    while (!field.empty() && static_cast<unsigned char>(field.back()) <= ' ') field.pop_back();
    return field;
}

}  // namespace

std::vector<THeaderField> HeaderFields(std::string_view headers, std::string_view name)
{
    std::vector<THeaderField> fields;
    for (std::size_t start = 0; start < headers.size();) {
        const std::size_t colon = ColonOfName(headers, start, name);
        const std::size_t end =
            colon == std::string_view::npos ? headers.find('\n', start) : FieldEnd(headers, start);
        if (colon != std::string_view::npos) {
            // The name and blanks before the colon lie on the first line, which unfolding leaves alone.
            fields.push_back({Unfolded(headers.substr(start, end - start)), colon - start});
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

std::string WithoutComments(std::string_view text)
{
    std::string out;
    int depth = 0;
    bool quoted = false;  // inside a quoted string, where "(" is no comment
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (depth > 0 || quoted)) {
            if (depth == 0) out.append(text.substr(i, 2));
            ++i;
        } else if (depth == 0 && c == '"') {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == '(') {
            if (depth++ == 0) out += ' ';
        } else if (!quoted && c == ')' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

}  // namespace kelvara
