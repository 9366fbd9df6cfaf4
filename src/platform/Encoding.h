// Text encodings of files we read and write (language files, INI files), in the shape the rest of
// the system expects: an object per code page with its byte-order mark. Text in memory is UTF-8;
// an encoding converts bytes to UTF-8 and back, in time linear in the input whatever it holds.
// Conversion never fails on bad input: bytes that do not decode become U+FFFD (in UTF-16 a lone
// surrogate is one such code unit, and an odd last byte another); when encoding, characters the
// target cannot hold and bytes that are not UTF-8 become "?".
#pragma once

#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace kelvara::platform {

KELVARA_EXCEPTION(EEncodingError, Exception);

class TEncoding {
public:
    // Code pages with a meaning of their own.
    static constexpr int CP_ACP = 0;        // the system's 8-bit ("ANSI") encoding: UTF-8 here
    static constexpr int CP_UTF16LE = 1200;
    static constexpr int CP_UTF16BE = 1201;
    static constexpr int CP_USASCII = 20127;
    static constexpr int CP_UTF8 = 65001;

    TEncoding(const TEncoding&) = delete;
    TEncoding& operator=(const TEncoding&) = delete;

    int CodePage() const { return codePage_; }
    // The converter's name for the encoding ("CP1256", "UTF-16LE" ...).
    const std::string& Name() const { return name_; }
    // The byte-order mark written before the text; empty for 8-bit encodings and ANSI.
    std::string_view GetPreamble() const { return preamble_; }

    std::string GetString(std::string_view bytes) const;  // bytes in this encoding -> UTF-8
    // The same; replaced tells whether any bytes did not decode (and so became U+FFFD), that is
    // whether the text would not give the same bytes back.
    std::string GetString(std::string_view bytes, bool& replaced) const;
    std::string GetBytes(std::string_view utf8) const;    // UTF-8 -> bytes, without preamble

    // The shared encoding objects; they live until the process ends.
    static const TEncoding& UTF8();              // with byte-order mark
    static const TEncoding& Unicode();           // UTF-16 little-endian, with mark
    static const TEncoding& BigEndianUnicode();  // UTF-16 big-endian, with mark
    static const TEncoding& ANSI();              // UTF-8 without mark (the Linux 8-bit encoding)
    static const TEncoding& ASCII();
    // The encoding of a Windows code page number; 0 is ANSI. Raises EEncodingError when the
    // system has no converter for it.
    static const TEncoding& GetEncoding(int codePage);
    static bool IsCodePageInstalled(int codePage);
    // The code page of a charset name as detectors and MIME write it ("windows-1256",
    // "ISO-8859-5", "UTF-8", "SHIFT_JIS" ...), ignoring case; -1 when it has none.
    static int CodePageOfCharset(std::string_view charset);

private:
    TEncoding(int codePage, std::string name, std::string preamble);

    int codePage_;
    std::string name_;
    std::string preamble_;
};

// Whether s is well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool IsValidUtf8(std::string_view s);
// The offset of the first byte of s that does not begin a well-formed sequence; npos for none.
std::size_t FirstInvalidUtf8(std::string_view s);
// 8-bit text read from outside (a file or stream without byte-order mark): UTF-8 when it is
// well-formed UTF-8, else Windows-1252; answered as UTF-8.
std::string AnsiTextToUtf8(std::string_view bytes);

}  // namespace kelvara::platform
