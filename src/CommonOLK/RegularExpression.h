// PCRE2 behind one class. Header texts come from senders, so every match runs with a match limit
// and a bounded stack (the depth and heap limits of the interpreter, the fixed stack of the
// compiled form): a subject that would take the engine too long answers "no match" instead of
// hanging the caller. Subjects with invalid UTF-8 are matched on a copy whose bad bytes are
// replaced by U+FFFD, so the engine never sees invalid UTF-8 and "." still matches where a bad
// byte stood (the engine's own invalid-UTF mode would instead end every match at such a byte, and
// a header with one stray byte would no longer give its date).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

namespace kelvara {

KELVARA_EXCEPTION(ERegularExpressionError, Exception);

class RegularExpression {
public:
    enum Option : unsigned {
        Caseless = 1,
        DotAll = 2,      // "." matches line ends too
        Multiline = 4,   // "^" and "$" at every line
        AnyNewline = 8,  // CR, LF, CR LF and the Unicode line ends all end a line
    };

    class Match {
    public:
        // Whether group n took part in the match (group 0 is the whole match).
        bool HasGroup(int n) const;
        // The text of group n; empty when it took no part.
        std::string Group(int n) const;
        int GroupCount() const { return static_cast<int>(spans_.size()) - 1; }

    private:
        friend class RegularExpression;
        std::string subject_;
        std::vector<std::pair<std::size_t, std::size_t>> spans_;  // npos start: group not set
    };

    // Compiles the pattern as UTF-8; raises ERegularExpressionError with the library's message.
    RegularExpression(std::string_view pattern, unsigned options);
    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

    // Searches subject anywhere, refusing an empty match. Nothing when there is no match or the
    // limits stop the engine first; LastSearchHitLimit tells the two apart for logs and tests.
    std::optional<Match> Search(std::string_view subject) const;
    static bool LastSearchHitLimit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvara
