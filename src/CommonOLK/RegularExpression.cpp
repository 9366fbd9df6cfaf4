/*
 * Compiles one PCRE2 pattern per object and searches texts with it under fixed limits. The
 * constructor leaves the compiled code and a match context holding the limits in Impl; Search
 * hands both to the engine and copies the group offsets into a Match that owns its subject text,
 * so the result outlives the caller's string. A search stopped by a limit sets a per-thread flag,
 * which describes the latest search on the calling thread, whichever object ran it.
 */
#include "CommonOLK/RegularExpression.h"

// Must stand before the include: it makes the plain pcre2_ names mean the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/Encoding.h"

namespace kelvara {

namespace {

// Enough for any real header block (a few hundred steps per kilobyte), small enough that a
// hostile subject is refused within milliseconds.
constexpr uint32_t MatchLimit = 2'000'000;
constexpr uint32_t DepthLimit = 10'000;
// Counted in KiB, so 20 * 1024 allows 20 MiB.
constexpr uint32_t HeapLimitKiB = 20 * 1024;

thread_local bool lastSearchHitLimit = false;

std::string ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    // A negative result means an unknown code or too small a buffer; otherwise n is the length
    // without the closing zero.
    return n < 0 ? "unknown regular expression error" : std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
}

}  // namespace

struct RegularExpression::Impl {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    bool jit = false;
    ~Impl()
    {
        // Both calls accept null, so this also runs correctly when the constructor throws after a
        // failed compilation.
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

RegularExpression::RegularExpression(std::string_view pattern, unsigned options) : impl_(std::make_unique<Impl>())
{
    uint32_t flags = PCRE2_UTF;
    if (options & Caseless) flags |= PCRE2_CASELESS;
    if (options & DotAll) flags |= PCRE2_DOTALL;
    if (options & Multiline) flags |= PCRE2_MULTILINE;
    pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
    if (options & AnyNewline)
        pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANY);
    int error = 0;
    PCRE2_SIZE offset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                &offset, compileContext);
    // Freed before the error check, so that the throw below does not leak it.
    pcre2_compile_context_free(compileContext);
    if (!impl_->code)
        throw ERegularExpressionError(ErrorText(error));
    // The compiled machine code is many times faster than the interpreter; without it (no JIT
    // support on this machine) the interpreter answers the same.
    impl_->jit = pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) == 0;
    impl_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(impl_->context, MatchLimit);
    pcre2_set_depth_limit(impl_->context, DepthLimit);
    pcre2_set_heap_limit(impl_->context, HeapLimitKiB);
}

RegularExpression::~RegularExpression() = default;

std::optional<RegularExpression::Match> RegularExpression::Search(std::string_view subject) const
{
    lastSearchHitLimit = false;
    Match match;
    // The spans are offsets into this copy, not into the caller's bytes, which differ in length
    // once a bad byte has been replaced.
    match.subject_ = platform::IsValidUtf8(subject) ? std::string(subject) : platform::TEncoding::UTF8().GetString(subject);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    // PCRE2_NO_UTF_CHECK is allowed only because the copy is valid UTF-8. With PCRE2_NOTEMPTY the
    // pattern "a*" on "baa" passes over the empty match at 0 and finds "aa".
    int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(match.subject_.data()), match.subject_.size(), 0,
                         PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK, data, impl_->context);
    if (rc <= 0) {
        pcre2_match_data_free(data);
        if (rc == PCRE2_ERROR_NOMATCH)
            return std::nullopt;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
            rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            lastSearchHitLimit = true;
            return std::nullopt;
        }
        throw ERegularExpressionError(ErrorText(rc));
    }
    // The count comes from the pattern, not from this match: "(a)|(b)" on "a" gives three pairs,
    // the last one unset, so GroupCount is still 2.
    uint32_t pairs = pcre2_get_ovector_count(data);
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    for (uint32_t i = 0; i < pairs; ++i)
        match.spans_.emplace_back(ovector[2 * i], ovector[2 * i + 1]);
    pcre2_match_data_free(data);
    return match;
}

bool RegularExpression::LastSearchHitLimit()
{
    return lastSearchHitLimit;
}

bool RegularExpression::Match::HasGroup(int n) const
{
    return n >= 0 && static_cast<std::size_t>(n) < spans_.size() && spans_[static_cast<std::size_t>(n)].first != PCRE2_UNSET;
}

std::string RegularExpression::Match::Group(int n) const
{
    if (!HasGroup(n))
        return {};
    auto [b, e] = spans_[static_cast<std::size_t>(n)];
    return subject_.substr(b, e - b);
}

}  // namespace kelvara
