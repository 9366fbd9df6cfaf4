// Obscured values, checked against an independent implementation: Python's cryptography package
// (Blowfish from OpenSSL) with SHA-1 from hashlib and CFB-8 built by hand over the block cipher.
#include "CommonUtils/persistence/Obscuring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kelvara::test {
namespace {

// The first argument is the pass phrase in hex, and each further one is a text in hex. The key is
// the SHA-1 digest of the phrase in UTF-16LE, and the starting register is an encrypted block of 8
// zero bytes. The "=" before each result keeps the line for an empty text recognisable. The script
// must contain no single quote, because the shell command wraps it in them.
constexpr const char* kReference = R"PY(
import sys, hashlib, base64, warnings
warnings.simplefilter("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
phrase = bytes.fromhex(sys.argv[1]).decode("utf-8")
key = hashlib.sha1(phrase.encode("utf-16-le")).digest()
block = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
iv = block.update(bytes(8))
def cfb8(data):
    register, out = iv, bytearray()
    for b in data:
        c = b ^ block.update(register)[0]
        out.append(c)
        register = register[1:] + bytes([c])
    return bytes(out)
for h in sys.argv[2:]:
    print("=" + base64.b64encode(cfb8(bytes.fromhex(h))).decode())
)PY";

std::string Hex(std::string_view s)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Iterating as unsigned char keeps bytes from 0x80 up positive, so both indexes stay within 0
    // to 15. For example, 'a' (0x61) becomes "61".
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::vector<std::string> ReferenceObscure(const std::string& phrase, const std::vector<std::string>& texts)
{
    std::string command = "python3 -c '" + std::string(kReference) + "' " + Hex(phrase);
    // The quotes make an empty text arrive as an empty argument instead of vanishing, which would
    // leave one result too few. The phrase is not quoted, so it must not be empty.
    for (const auto& t : texts) command += " '" + Hex(t) + "'";
    // The deleter runs pclose on every return path and is not called when popen yields null, in
    // which case the result is an empty list.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> lines;
    if (!pipe) return lines;
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe.get())) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // Lines without the leading "=" are dropped. The longest text, 1000 bytes, gives 1336
        // Base64 characters, so its line fits in the buffer; a line split by fgets would lose its
        // tail here.
        if (!line.empty() && line[0] == '=') lines.push_back(line.substr(1));
    }
    return lines;
}

class ObscuringTest : public ::testing::Test {
protected:
    // The pass phrase is shared by the whole program, so it is set again after each test to keep
    // one test's phrase out of the next.
    void TearDown() override { SetObscuringPassPhrase(""); }
};

TEST_F(ObscuringTest, MatchesTheIndependentImplementation)
{
    const std::vector<std::string> texts = {"",  "a", "abc", "Hello, World!", "Grüße ✓ 😀", std::string(1000, 'x'),
                                            "_O", "TSerializableObject-signature"};
    for (const std::string& phrase : {std::string(DefaultObscuringPassPhrase), std::string("kürzer ✓")}) {
        SetObscuringPassPhrase(phrase);
        const auto expected = ReferenceObscure(phrase, texts);
        // The sizes must agree before the loop indexes expected; without a working python3 the
        // list comes back short or empty.
        ASSERT_EQ(expected.size(), texts.size()) << "python3 with python3-cryptography is needed";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(ObscureString(texts[i]), expected[i]) << texts[i];
            EXPECT_EQ(UnobscureString(expected[i]), texts[i]);
        }
    }
}

TEST_F(ObscuringTest, TextForms)
{
    EXPECT_EQ(ObscureString(""), "");
    // The cipher keeps the length, so 3 bytes stay 3 bytes and become 4 Base64 characters.
    EXPECT_EQ(ObscureString("abc").size(), 4u);
    EXPECT_EQ(ObscureString("abc"), ObscureString("abc"));
    EXPECT_NE(ObscureString("abc"), ObscureString("abd"));

    std::string text;
    const std::string empty = PropertyObscureString("");
    // The marker appears twice: once inside the obscured part, where it proves a correct decoding,
    // and once in plain text after it.
    EXPECT_EQ(empty, ObscureString("_O") + "_O");
    ASSERT_TRUE(TryUnobscureValue(empty, text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(TryUnobscureValue(PropertyObscureString("wört_O"), text));
    EXPECT_EQ(text, "wört_O");
}

// Plain texts that merely end in the marker, or hold Base64 before it, stay as they are.
TEST_F(ObscuringTest, PlainTextEndingInMarkerIsNotMangled)
{
    for (std::string plain : {"HELLO_O", "_O", "Zm9v_O", "abcd_O", "QUJD_O", "x==_O", "a b_O", "äöü_O"}) {
        std::string text;
        EXPECT_FALSE(TryUnobscureValue(plain, text)) << plain;
        EXPECT_EQ(ReadObscurableText(plain, false), plain);
    }
    // Every 4-character Base64 word before the marker: none may be taken for an obscured text.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int accepted = 0;
    for (char a : alphabet)
        for (char b : alphabet) {
            std::string text;
            // The last two characters stay fixed, giving 64 × 64 = 4096 words that decode to two
            // bytes each. That is the length of the marker alone, so a false match would read as
            // an empty text.
            if (TryUnobscureValue(std::string{a, b, 'Q', '='} + "_O", text)) ++accepted;
        }
    EXPECT_EQ(accepted, 0);
}

TEST_F(ObscuringTest, NameForms)
{
    for (const char* name : {"Alpha", "a", "Level7", "Secret_Name", "Überschrift", "my prop", "Grüße", "a-b", "x.y"}) {
        const std::string v2 = ObscuredNameV2(name, false);
        // Names are used as XML element names, where "=" is not allowed, so the Base64 padding
        // must be gone.
        EXPECT_EQ(v2.find('='), std::string::npos) << v2;
        EXPECT_EQ(DecodeElementName(v2, name, false, 2, true), name);
        EXPECT_EQ(DecodeElementName(ObscuredNameV2(name, true), name, true, 2, false), name);
        EXPECT_EQ(DecodeElementName(name, name, false, 2, false), name);

        // Version 1: any name that obscures back to exactly what is stored.
        EXPECT_EQ(DecodeObscuredName(ObscuredNameV1(name, false), true), name);
        EXPECT_EQ(DecodeObscuredName(ObscuredNameV1(name, true), false), name);
        // A name that was never obscured comes back unchanged.
        EXPECT_EQ(DecodeObscuredName(name, false), name);
    }
    // Version 1 names obscured once only (not Base64-encoded again) still decode.
    EXPECT_EQ(DecodeObscuredName(ObscureString("Alpha"), true), "Alpha");
}

}  // namespace
}  // namespace kelvara::test
