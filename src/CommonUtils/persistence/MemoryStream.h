// A stream of bytes in memory with a position: what the persistence formats read and write. Files
// are read into one and written from one as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : data_(std::move(bytes)) {}

    const std::string& Bytes() const { return data_; }
    std::string TakeBytes() { position_ = 0; return std::move(data_); }
    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = position; }
    std::size_t Remaining() const { return position_ < data_.size() ? data_.size() - position_ : 0; }

    // Writes at the position (overwriting, then extending) and moves past what was written.
    void Write(std::string_view bytes);
    // Exactly n bytes from the position; fails with "Data Stream corrupted. Could not read
    // requested data of size n" when fewer remain.
    std::string_view ReadBytes(std::size_t n);
    // The next n bytes without moving; fails as ReadBytes.
    std::string_view Peek(std::size_t n) const;

    template <class T>
    void WriteValue(T v)  // little-endian, as the binary form stores numbers
    {
        char buf[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i) buf[i] = static_cast<char>(ToBits(v) >> (8 * i));
        Write(std::string_view(buf, sizeof(T)));
    }
    template <class T>
    T ReadValue()
    {
        const std::string_view b = ReadBytes(sizeof(T));
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t{static_cast<unsigned char>(b[i])} << (8 * i);
        return FromBits<T>(bits);
    }

private:
    template <class T>
    static std::uint64_t ToBits(T v)
    {
        if constexpr (sizeof(T) == 8) return __builtin_bit_cast(std::uint64_t, v);
        else if constexpr (sizeof(T) == 4) return __builtin_bit_cast(std::uint32_t, v);
        else if constexpr (sizeof(T) == 2) return __builtin_bit_cast(std::uint16_t, v);
        else return __builtin_bit_cast(std::uint8_t, v);
    }
    template <class T>
    static T FromBits(std::uint64_t bits)
    {
        if constexpr (sizeof(T) == 8) return __builtin_bit_cast(T, bits);
        else if constexpr (sizeof(T) == 4) return __builtin_bit_cast(T, static_cast<std::uint32_t>(bits));
        else if constexpr (sizeof(T) == 2) return __builtin_bit_cast(T, static_cast<std::uint16_t>(bits));
        else return __builtin_bit_cast(T, static_cast<std::uint8_t>(bits));
    }

    std::string data_;
    std::size_t position_ = 0;
};

}  // namespace kelvara
