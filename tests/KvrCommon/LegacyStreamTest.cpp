// The component stream reader on streams written the way the platform's own writer does (texts as
// UTF-16 or UTF-8 with four-byte lengths, integers of every width, flags before a component), and on
// lengths that promise more than the stream holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CommonUtils/persistence/ComponentReader.h"
#include "KvrCommon/LegacyStreamWriter.h"

namespace kelvara::test {
namespace {

using namespace std::string_literals;
using R = TComponentReader;

using Stream = LegacyStreamWriter;

TEST(ComponentReader, ReadsEveryTextAndIntegerForm)
{
    Stream s;
    s.byte(R::vaString).shortString("short")
        .byte(R::vaLString).u32(4).raw("Gr\xF6\xDF")                // Windows-1252
        .byte(R::vaLString).u32(6).raw("Gr\xC3\xB6\xC3\x9F")       // UTF-8
        .byte(R::vaUTF8String).u32(3).raw("\xE2\x82\xAC")
        .byte(R::vaWString).u32(2).raw("A\x00\xAC\x20"s)            // "A€" in UTF-16
        .byte(R::vaInt8).byte(0xFE)
        .byte(R::vaInt16).byte(0x00).byte(0x80)
        .byte(R::vaInt32).u32(0x7FFFFFFF)
        .byte(R::vaFalse).byte(R::vaTrue);
    R r(s.bytes());
    EXPECT_EQ(r.ReadString(), "short");
    // The long text form does not say its encoding. F6 DF is not valid UTF-8, so the first text is
    // read as Windows-1252, while the second is valid UTF-8 and kept; both give the same result.
    // The lengths 4 and 6 count bytes.
    EXPECT_EQ(r.ReadString(), "Gr\xC3\xB6\xC3\x9F");
    EXPECT_EQ(r.ReadString(), "Gr\xC3\xB6\xC3\x9F");
    EXPECT_EQ(r.ReadString(), "\xE2\x82\xAC");
    // Here the length counts UTF-16 units, so 2 stands for four bytes. AC 20, low byte first, is
    // U+20AC, which is E2 82 AC in UTF-8.
    EXPECT_EQ(r.ReadString(), "A\xE2\x82\xAC");
    // Short integers carry their sign: the byte FE is -2, and 00 80, low byte first, is 0x8000 or
    // -32768.
    EXPECT_EQ(r.ReadInteger(), -2);
    EXPECT_EQ(r.ReadInteger(), -32768);
    EXPECT_EQ(r.ReadInteger(), 0x7FFFFFFF);
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_TRUE(r.AtEnd());
}

TEST(ComponentReader, ComponentHeaderWithFlagsAndChildPosition)
{
    Stream s;
    // The first byte has its high four bits set, which marks a prefix and not a class name's
    // length; the integer 3 after it is the child position. The two zero bytes at the end close
    // the properties and the child list.
    s.byte(0xF0 | 0x02).byte(R::vaInt8).byte(3).shortString("TTZRow").shortString("Row1")
        .shortString("TTZRow").byte(R::vaTrue).byte(0).byte(0);
    R r(s.bytes());
    const auto header = r.ReadComponentHeader();
    EXPECT_EQ(header.ClassName, "TTZRow");
    EXPECT_EQ(header.Name, "Row1");
    bool value = false;
    // The callback reads the value from the same reader, so the body can go on at the next
    // property or end marker.
    r.ReadComponentBody(header, [&](const std::string& name) {
        EXPECT_EQ(name, "TTZRow");
        value = r.ReadBoolean();
        return true;
    });
    EXPECT_TRUE(value);
    EXPECT_TRUE(r.AtEnd());
}

// Lengths and counts are checked against what remains before anything of that size is made.
TEST(ComponentReader, LengthsBeyondTheDataFailWithoutReading)
{
    // The UTF-16 length 0x80000000 is the case to watch: doubled to bytes it is 2 to the power of
    // 32, which wraps to 0 in 32 bits and would then seem to fit. The length 2 followed by "abc"
    // needs four bytes and has three.
    const std::string streams[] = {
        Stream().byte(R::vaLString).u32(0xFFFFFFFF).raw("abc").bytes(),
        Stream().byte(R::vaUTF8String).u32(0x7FFFFFFF).bytes(),
        Stream().byte(R::vaWString).u32(0x80000000).raw("ab").bytes(),
        Stream().byte(R::vaWString).u32(2).raw("abc").bytes(),
        Stream().byte(R::vaString).byte(200).raw("abc").bytes(),
        Stream().byte(R::vaInt32).raw("ab").bytes(),
        Stream().byte(R::vaDate).raw("abcd").bytes(),
        Stream().byte(0x7F).bytes(),
        Stream().bytes(),
    };
    for (const std::string& bytes : streams) {
        R r(bytes);
        // The type matters: a failed allocation for a huge length would throw something else and
        // fail the test.
        EXPECT_THROW(r.ReadString(), EReadError);
    }
    // All eight bytes are present, so the length is fine; low byte first they make
    // 0x7FF8000000000000, a NaN, and ReadDate must refuse the value itself.
    const std::string notANumber = Stream().byte(R::vaDate).raw("\x00\x00\x00\x00\x00\x00\xF8\x7F"s).bytes();
    R dates(notANumber);
    EXPECT_THROW(dates.ReadDate(), EReadError);
}

TEST(ComponentReader, RecognisesStreamsByTheirFirstThreeLetters)
{
    EXPECT_TRUE(R::IsComponentStream("TPF0..."));
    // Three letters are enough and their case does not count; two are too few.
    EXPECT_TRUE(R::IsComponentStream("tpf"));
    EXPECT_FALSE(R::IsComponentStream("\xEF\xBB\xBF<settings/>"));
    EXPECT_FALSE(R::IsComponentStream("TP"));
    // ReadSignature asks for more than the first three letters and refuses a stream whose fourth
    // character is 1.
    const std::string other = "TPF1";
    R r(other);
    EXPECT_THROW(r.ReadSignature(), EReadError);
}

}  // namespace
}  // namespace kelvara::test
