// The value of a persistent property as the object model passes it around: null, a text, a 32-bit
// or 64-bit integer, a double or a Boolean (the platform's variant, reduced to what properties hold).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace kelvara {

class PropertyValue {
public:
    using Storage = std::variant<std::monostate, std::string, std::int32_t, std::int64_t, double, bool>;

    PropertyValue() = default;
    PropertyValue(std::string v) : value_(std::move(v)) {}
    PropertyValue(const char* v) : value_(std::string(v)) {}
    PropertyValue(std::int32_t v) : value_(v) {}
    PropertyValue(std::int64_t v) : value_(v) {}
    PropertyValue(double v) : value_(v) {}
    PropertyValue(bool v) : value_(v) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    const Storage& storage() const { return value_; }

    // Conversions as the platform's variants make them; null reads as the empty text, 0 or false.
    // A text that is no number raises EConvertError.
    std::string AsString() const&;
    std::string AsString() &&;  // a text is moved out
    std::int64_t AsInt64() const;
    std::int32_t AsInteger() const { return static_cast<std::int32_t>(AsInt64()); }
    double AsDouble() const;
    bool AsBoolean() const;

    // Exact: same kind of value and the same value (no tolerance for doubles).
    bool operator==(const PropertyValue& other) const = default;

private:
    Storage value_;
};

}  // namespace kelvara
