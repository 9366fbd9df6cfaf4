/*
 * Turns the text of a registry file into a tree of keys and values and back. On reading, the
 * Parser goes through the lines: a key line finds or adds its key and makes it current, and the
 * value lines after it fill that key. On writing, Serialize walks the tree from the root through
 * WriteKey and DataText. The two directions must stay in step, since what DataText writes has to
 * be read back by ReadValueLine with the same type and bytes. Lookups go by folded names, while
 * keys and values keep the spelling they were first given.
 */
#include "platform/RegistryHive.h"

#include <algorithm>
#include <cstdio>

#include "platform/Encoding.h"
#include "platform/TextCase.h"

namespace kelvara::platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Accepted on reading but not written: a file that begins with it gets the newer header at its
// next save.
constexpr std::string_view kOldHeader = "REGEDIT4";

}  // namespace

namespace {

// The offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t FirstMalformedUtf8(std::string_view s)
{
    // The lead byte tells how many continuation bytes follow (n) and gives the top bits of cp;
    // each continuation byte adds six more. E2 82 AC has n = 2 and cp going 0x02, 0x82, 0x20AC.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return i;
        }
        // i + n is the index of the sequence's last byte, so a sequence cut off by the end of the
        // text is refused before the loop could read past it.
        if (i + n >= s.size()) return i;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += n + 1;
    }
    return std::string_view::npos;
}

}  // namespace

bool IsWellFormedUtf8(std::string_view s)
{
    return FirstMalformedUtf8(s) == std::string_view::npos;
}

namespace {

// Text that can stand between quotes on one line of the file.
bool IsQuotable(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Escapes just backslash and quote, so C:\a becomes "C:\\a". A line break would pass through and
// split the line, hence text data is tested with IsQuotable first.
std::string Quote(std::string_view s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string HexBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 3);
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The comma goes before all but the first byte, as in 01,ab. The buffer fits exactly a
        // comma, two digits and the terminator; without the cast a negative char would print as
        // more digits.
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(bytes[i]));
        out += buf;
    }
    return out;
}

// Adds the two-byte terminator that registry text carries in hex form; ReadHexValue takes it off
// again, so the text comes back unchanged.
std::string Utf16Bytes(std::string_view text)
{
    return TEncoding::Unicode().GetBytes(text) + std::string(2, '\0');
}

std::string DataText(const RegistryValue& v)
{
    char buf[32];
    switch (v.Type) {
    case REG_SZ:
        if (IsQuotable(v.Data)) return Quote(v.Data);
        return "hex(1):" + HexBytes(Utf16Bytes(v.Data));
    case REG_EXPAND_SZ:
        // The hex form is used even for simple text, because a quoted text carries no type and
        // would not come back as an expandable one.
        return "hex(2):" + HexBytes(Utf16Bytes(v.Data));
    case REG_BINARY:
        return "hex:" + HexBytes(v.Data);
    case REG_DWORD:
        if (v.Data.size() == 4) {
            std::uint32_t n = 0;
            for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.Data[static_cast<std::size_t>(i)]);
            std::snprintf(buf, sizeof buf, "dword:%08x", n);
            return buf;
        }
        // A REG_DWORD that is not four bytes long leaves the switch for the general form below,
        // which keeps its type number and its exact bytes.
        break;
    default:
        break;
    }
    std::snprintf(buf, sizeof buf, "hex(%x):", v.Type);
    return buf + HexBytes(v.Data);
}

// Writes a key before its subkeys. A subkey without values still gets its line, or it would be
// gone after the next load; the root exists anyway and is left out when it has no values. The
// recursion goes as deep as the keys nest, which MaxRegistryKeyDepth limits.
void WriteKey(const RegistryKey& key, const std::string& path, bool isRoot, std::string& out)
{
    if (!isRoot || !key.Values().empty()) {
        out += "\n[" + path + "]\n";
        for (const auto& [folded, value] : key.Values()) {
            // "@" stands for the default value, the one whose name is empty.
            out += value.Name.empty() ? std::string("@") : Quote(value.Name);
            out += '=';
            out += DataText(value);
            out += '\n';
        }
    }
    for (const auto& [folded, sub] : key.SubKeys()) WriteKey(*sub, path + "\\" + sub->Name(), false, out);
}

// ---- reading

class Parser {
public:
    // Meant for a single Run, which moves the finished hive out. The text is only viewed, so it
    // must outlive the parser.
    Parser(std::string_view text, std::string_view rootName) : text_(text), hive_(std::string(rootName)) {}

    RegistryHive Run()
    {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
        if (const std::size_t bad = FirstMalformedUtf8(text_); bad != std::string_view::npos) {
            lineNo_ = 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
            Fail("it is not UTF-8 text");
        }
        std::string_view line;
        // Skips blank lines before the header. In an empty or blank text line stays empty, so the
        // header test below fails.
        while (NextLine(line) && line.empty()) {
        }
        if (line != kHeader && line != kOldHeader) Fail("it does not begin with the registry file header");
        while (NextLine(line)) {
            // Comment lines are not kept in the tree, so the next save drops them.
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == '[')
                ReadKeyLine(line);
            else if (line.front() == '"' || line.front() == '@')
                ReadValueLine(line);
            else
                Fail("a line is neither a key nor a value");
        }
        return std::move(hive_);
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const { throw ERegistryFileError(reason, lineNo_); }

    // The next line without its end and without blanks around it.
    bool NextLine(std::string_view& line)
    {
        // At the end line is left untouched, which Run's search for the header relies on.
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        // For a last line without a line end this puts pos_ one past the size, which is why the
        // test above uses >=.
        pos_ = end + 1;
        ++lineNo_;
        // Trimming "\r" lets files with CRLF line ends read like those with LF.
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) {
            line = {};
            return true;
        }
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        return true;
    }

    void ReadKeyLine(std::string_view line)
    {
        // This also refuses a lone "[", so the line has at least two characters when the brackets
        // are cut off below.
        if (line.back() != ']') Fail("a key line does not end with \"]\"");
        std::string_view path = line.substr(1, line.size() - 2);
        if (!path.empty() && path.front() == '-') Fail("it deletes a key, which a stored hive never does");
        const std::size_t slash = path.find('\\');
        const std::string_view root = path.substr(0, slash);
        // The root's name is compared without case. A line with the root alone has no backslash
        // and selects the root itself.
        if (!AnsiSameText(root, hive_.RootName())) Fail("a key lies outside " + hive_.RootName());
        RegistryKey* key = &hive_.Root();
        if (slash != std::string_view::npos) {
            std::string_view rest = path.substr(slash + 1);
            std::size_t depth = 0;
            for (;;) {
                const std::size_t next = rest.find('\\');
                const std::string_view name = rest.substr(0, next);
                // Stricter than SplitRegistryPath, which skips empty parts: a doubled or trailing
                // backslash in the file is an error.
                if (name.empty()) Fail("a key has an empty name");
                if (++depth > MaxRegistryKeyDepth) Fail("keys are nested too deeply");
                // Missing parents are created on the way, and a key that appears twice is
                // continued rather than replaced. For Software\App the loop adds or finds
                // Software, then App below it.
                key = &key->AddSubKey(name);
                if (next == std::string_view::npos) break;
                rest.remove_prefix(next + 1);
            }
        }
        current_ = key;
    }

    // A quoted text from the start of s; s is left after the closing quote.
    std::string ReadQuoted(std::string_view& s)
    {
        std::string out;
        // Starts after the opening quote, which the caller has already seen.
        std::size_t i = 1;
        for (; i < s.size() && s[i] != '"'; ++i) {
            if (s[i] == '\\') {
                // The character after a backslash is taken here, so an escaped quote does not end
                // the loop: "a\"b"=1 gives a"b and leaves s at =1.
                if (++i >= s.size() || (s[i] != '\\' && s[i] != '"')) Fail("a quoted text has an unknown escape");
            }
            out += s[i];
        }
        if (i >= s.size()) Fail("a quoted text has no closing quote");
        s.remove_prefix(i + 1);
        return out;
    }

    void ReadValueLine(std::string_view line)
    {
        if (!current_) Fail("a value stands before any key");
        RegistryValue value;
        if (line.front() == '@')
            line.remove_prefix(1);
        else
            value.Name = ReadQuoted(line);
        if (line.empty() || line.front() != '=') Fail("a value name is not followed by \"=\"");
        line.remove_prefix(1);
        if (!line.empty() && line.front() == '"') {
            value.Data = ReadQuoted(line);
            if (!line.empty()) Fail("text follows a quoted value");
        } else if (line.substr(0, 6) == "dword:") {
            const std::uint32_t n = ReadHexNumber(line.substr(6), 8, "a dword value is not 1 to 8 hexadecimal digits");
            value.Type = REG_DWORD;
            // Stored lowest byte first, the order DataText and TRegistry::ReadInteger take it
            // apart in: dword:12c becomes 2C 01 00 00.
            for (int i = 0; i < 4; ++i) value.Data += static_cast<char>((n >> (8 * i)) & 0xFF);
        } else if (line.substr(0, 3) == "hex") {
            ReadHexValue(line.substr(3), value);
        } else {
            Fail("a value's data has an unknown form");
        }
        // For a name that occurs twice under a key, the later data wins and the first spelling
        // stays.
        current_->SetValue(std::move(value));
    }

    // At most 8 digits are asked for, so the number fits 32 bits. An empty item is refused too,
    // which makes "01,,02" an error.
    std::uint32_t ReadHexNumber(std::string_view digits, std::size_t maxDigits, const char* reason) const
    {
        if (digits.empty() || digits.size() > maxDigits) Fail(reason);
        std::uint32_t n = 0;
        for (const char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) Fail(reason);
            n = (n << 4) | static_cast<std::uint32_t>(d);
        }
        return n;
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void ReadHexValue(std::string_view rest, RegistryValue& value)
    {
        // Plain "hex:" means binary; a number in brackets replaces the type, as in "hex(2):".
        value.Type = REG_BINARY;
        if (!rest.empty() && rest.front() == '(') {
            const std::size_t close = rest.find(')');
            if (close == std::string_view::npos) Fail("a hex value's type has no closing bracket");
            value.Type = ReadHexNumber(rest.substr(1, close - 1), 8, "a hex value's type is not a hexadecimal number");
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != ':') Fail("a hex value's type is not followed by \":\"");
        rest.remove_prefix(1);
        std::string bytes;
        for (;;) {
            // A backslash at the end continues the bytes on the next line: "01,\" followed by "02"
            // gives 01 02. Nothing after the colon is valid and gives empty data.
            const bool continued = !rest.empty() && rest.back() == '\\';
            if (continued) rest.remove_suffix(1);
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                std::string_view item = rest.substr(0, comma);
                while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
                while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
                bytes += static_cast<char>(ReadHexNumber(item, 2, "a hex value holds something other than bytes"));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
                // A comma may come last only where another line follows.
                if (rest.empty() && !continued) Fail("a hex value ends with a comma");
            }
            if (!continued) break;
            // NextLine strips the continuation's indentation and counts the line, so an error in
            // it is reported with the right number.
            if (!NextLine(rest)) Fail("a hex value is continued past the end of the file");
        }
        if (value.Type == REG_SZ || value.Type == REG_EXPAND_SZ) {
            if (bytes.size() % 2 != 0) Fail("a text value has an odd number of bytes");
            // Removes one terminator at most; text stored without one is accepted as it is, and
            // further zero characters remain part of the data.
            if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, std::string(2, '\0')) == 0) bytes.resize(bytes.size() - 2);
            value.Data = TEncoding::Unicode().GetString(bytes);
        } else {
            value.Data = std::move(bytes);
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // The number of the last line read, counted from 1, for the errors Fail raises.
    int lineNo_ = 0;
    RegistryHive hive_;
    // Stays valid while further keys are added, because each key is a heap object of its own.
    RegistryKey* current_ = nullptr;
};

}  // namespace

// The one place that decides which names count as equal. Lookups, additions and deletions must all
// fold with it, or an entry stored under one form would not be found under another.
std::string FoldRegistryName(std::string_view name)
{
    return AnsiUpperCase(name);
}

// Empty parts are dropped, so "\A\\B\" gives A and B, and both "" and "\" give no parts, which
// means the root.
std::vector<std::string> SplitRegistryPath(std::string_view path)
{
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('\\');
        if (slash != 0) parts.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// ---- RegistryKey

RegistryKey* RegistryKey::FindSubKey(std::string_view name) const
{
    const auto it = subKeys_.find(FoldRegistryName(name));
    return it == subKeys_.end() ? nullptr : it->second.get();
}

RegistryKey& RegistryKey::AddSubKey(std::string_view name)
{
    // The index operator makes an empty slot for an unknown name, filled on the next line; a known
    // key is returned with its contents and its first spelling.
    auto& slot = subKeys_[FoldRegistryName(name)];
    if (!slot) slot = std::make_unique<RegistryKey>(std::string(name));
    return *slot;
}

// The whole subtree goes with the key, so pointers into it must not be used afterwards.
bool RegistryKey::DeleteSubKey(std::string_view name)
{
    return subKeys_.erase(FoldRegistryName(name)) > 0;
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const
{
    const auto it = values_.find(FoldRegistryName(name));
    return it == values_.end() ? nullptr : &it->second;
}

void RegistryKey::SetValue(RegistryValue value)
{
    // value is passed as an lvalue and so copied, which leaves it intact for the replacement below
    // when the name is already taken.
    auto [it, inserted] = values_.try_emplace(FoldRegistryName(value.Name), value);
    // A value written again keeps the spelling of its name, as the platform's registry does.
    if (!inserted) {
        value.Name = it->second.Name;
        it->second = std::move(value);
    }
}

bool RegistryKey::DeleteValue(std::string_view name)
{
    return values_.erase(FoldRegistryName(name)) > 0;
}

// The sizes are compared first, because the loop steps through both maps together and tests only
// the first for its end. Names differing in case alone make keys unequal.
bool RegistryKey::operator==(const RegistryKey& other) const
{
    if (name_ != other.name_ || values_ != other.values_ || subKeys_.size() != other.subKeys_.size()) return false;
    for (auto a = subKeys_.begin(), b = other.subKeys_.begin(); a != subKeys_.end(); ++a, ++b)
        if (a->first != b->first || !(*a->second == *b->second)) return false;
    return true;
}

// ---- RegistryHive

RegistryHive::RegistryHive(std::string rootName) : root_(std::make_unique<RegistryKey>(std::move(rootName))) {}

// An empty path gives the root, so the result is null only when a named key is missing.
RegistryKey* RegistryHive::FindKey(std::string_view path) const
{
    RegistryKey* key = root_.get();
    for (const std::string& part : SplitRegistryPath(path)) {
        key = key->FindSubKey(part);
        if (!key) return nullptr;
    }
    return key;
}

RegistryKey& RegistryHive::CreateKey(std::string_view path)
{
    const std::vector<std::string> parts = SplitRegistryPath(path);
    // Tested before a key is added, so a refused path leaves no partial chain of parents behind.
    // The 0 stands where the parser gives a line, as no line is involved.
    if (parts.size() > MaxRegistryKeyDepth) throw ERegistryFileError("keys are nested too deeply", 0);
    RegistryKey* key = root_.get();
    for (const std::string& part : parts) key = &key->AddSubKey(part);
    return *key;
}

bool RegistryHive::DeleteKey(std::string_view path)
{
    std::vector<std::string> parts = SplitRegistryPath(path);
    // The root cannot be deleted.
    if (parts.empty()) return false;
    const std::string last = parts.back();
    parts.pop_back();
    RegistryKey* parent = root_.get();
    for (const std::string& part : parts) {
        parent = parent->FindSubKey(part);
        if (!parent) return false;
    }
    return parent->DeleteSubKey(last);
}

RegistryHive RegistryHive::Parse(std::string_view text, std::string_view rootName)
{
    return Parser(text, rootName).Run();
}

// Passes true for the root, so it is left out when it holds no values; an empty hive is then just
// the header line, which Parse accepts again.
std::string RegistryHive::Serialize() const
{
    std::string out(kHeader);
    out += '\n';
    WriteKey(*root_, root_->Name(), true, out);
    return out;
}

}  // namespace kelvara::platform
