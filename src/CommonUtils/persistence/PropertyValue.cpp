/*
 * Converts the value a property holds into the type a caller asks for. Each conversion visits the
 * alternative that is stored; texts go through the PersistenceText functions, so they are read and
 * written by the same rules as the texts in documents.
 */
#include "CommonUtils/persistence/PropertyValue.h"

#include "CommonUtils/persistence/PersistenceText.h"

#include <cmath>

namespace kelvara {

namespace {
// Merges several lambdas into one callable object, whose overloads std::visit chooses from by the
// type held.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Lets Overload{...} deduce its base classes from the lambdas it is given.
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

std::string PropertyValue::AsString() &&
{
    if (auto* text = std::get_if<std::string>(&value_)) return std::move(*text);
    // *this is an lvalue here, so this calls the const& overload and not itself.
    return AsString();
}

std::string PropertyValue::AsString() const&
{
    return std::visit(Overload{[](std::monostate) { return std::string(); },
                               [](const std::string& s) { return s; },
                               [](std::int32_t v) { return std::to_string(v); },
                               [](std::int64_t v) { return std::to_string(v); },
                               [](double v) { return FloatToPersistText(v); },
                               [](bool v) { return std::string(BoolToPersistText(v)); }},
                      value_);
}

// True reads as -1, not 1, and AsDouble agrees.
std::int64_t PropertyValue::AsInt64() const
{
    return std::visit(Overload{[](std::monostate) -> std::int64_t { return 0; },
                               [](const std::string& s) { return PersistTextToInt64(s); },
                               [](std::int32_t v) -> std::int64_t { return v; },
                               [](std::int64_t v) { return v; },
                               [](double v) -> std::int64_t {
                                   // Written as a negated comparison so that NaN, which fails any
                                   // less-than test, gives 0 too. The bound lies just under 2^63,
                                   // about 9.223e18, so llround cannot overflow.
                                   if (!(std::abs(v) < 9.2e18)) return 0;
                                   // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
                                   return static_cast<std::int64_t>(std::llround(v));
                               },
                               [](bool v) -> std::int64_t { return v ? -1 : 0; }},
                      value_);
}

double PropertyValue::AsDouble() const
{
    return std::visit(Overload{[](std::monostate) { return 0.0; },
                               [](const std::string& s) { return PersistTextToFloat(s); },
                               [](std::int32_t v) { return static_cast<double>(v); },
                               [](std::int64_t v) { return static_cast<double>(v); },
                               [](double v) { return v; },
                               [](bool v) { return v ? -1.0 : 0.0; }},
                      value_);
}

bool PropertyValue::AsBoolean() const
{
    return std::visit(Overload{[](std::monostate) { return false; },
                               [](const std::string& s) { return PersistTextToBool(s); },
                               [](std::int32_t v) { return v != 0; },
                               [](std::int64_t v) { return v != 0; },
                               [](double v) { return v != 0; },
                               [](bool v) { return v; }},
                      value_);
}

}  // namespace kelvara
