// Writes component-stream bytes value by value, for tests and benchmarks that need streams the
// committed fixtures do not hold (other text forms, many rows, damaged lengths).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "CommonUtils/persistence/ComponentReader.h"

namespace kelvara::test {

// Each call appends and returns the writer, so a stream reads as one chain. Nothing checks that a
// length matches the bytes after it, which lets a test write damaged streams.
class LegacyStreamWriter {
public:
    using R = TComponentReader;

    LegacyStreamWriter& byte(unsigned b)
    {
        bytes_ += static_cast<char>(b);
        return *this;
    }
    LegacyStreamWriter& raw(const std::string& s)
    {
        bytes_ += s;
        return *this;
    }
    LegacyStreamWriter& u32(std::uint32_t v)
    {
        // The low byte goes first: 300 is written as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) byte((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // The length has one byte, so s may have at most 255 characters; text() picks the long form
    // above that.
    LegacyStreamWriter& shortString(const std::string& s) { return byte(static_cast<unsigned>(s.size())).raw(s); }
    LegacyStreamWriter& text(const std::string& s)
    {
        return s.size() < 256 ? byte(R::vaString).shortString(s) : byte(R::vaLString).u32(static_cast<std::uint32_t>(s.size())).raw(s);
    }
    LegacyStreamWriter& integer(std::int32_t v) { return byte(R::vaInt32).u32(static_cast<std::uint32_t>(v)); }
    LegacyStreamWriter& boolean(bool v) { return byte(v ? R::vaTrue : R::vaFalse); }
    LegacyStreamWriter& date(double v)
    {
        std::uint64_t bits;
        // The bits are copied unchanged, so NaN and other odd values can be written too.
        std::memcpy(&bits, &v, sizeof bits);
        byte(R::vaDate);
        for (int i = 0; i < 8; ++i) byte((bits >> (8 * i)) & 0xFF);
        return *this;
    }
    // The reference lives as long as the writer; from a temporary chain, copy the bytes in the
    // same statement.
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace kelvara::test
