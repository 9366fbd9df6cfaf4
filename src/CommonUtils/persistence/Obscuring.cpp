#include "CommonUtils/persistence/Obscuring.h"

#include "CommonUtils/persistence/ObscuringCipher.h"
#include "platform/Encoding.h"

#include <QByteArray>

#include <memory>
#include <mutex>

namespace kelvara {

namespace {

struct PassPhrase {
    std::mutex mutex;
    std::string text{DefaultObscuringPassPhrase};
    std::shared_ptr<const ObscuringCipher> cipher;  // keyed lazily from text
};

PassPhrase& ThePassPhrase()
{
    static PassPhrase p;
    return p;
}

std::string Utf16LEBytes(std::string_view utf8) { return platform::TEncoding::Unicode().GetBytes(utf8); }

std::string FromUtf16LEBytes(std::string_view bytes) { return platform::TEncoding::Unicode().GetString(bytes); }

std::shared_ptr<const ObscuringCipher> Cipher()
{
    auto& p = ThePassPhrase();
    std::lock_guard lock(p.mutex);
    if (!p.cipher) p.cipher = std::make_shared<const ObscuringCipher>(Utf16LEBytes(p.text));
    return p.cipher;
}

QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

std::string ToBase64(std::string_view bytes) { return Bytes(bytes).toBase64().toStdString(); }

// Lenient, as old readers were: characters outside the alphabet are skipped.
std::string FromBase64(std::string_view text)
{
    return QByteArray::fromBase64(Bytes(text)).toStdString();
}

// Strict: only canonical Base64 (the alphabet, correct padding, nothing left over).
bool FromBase64Strict(std::string_view text, std::string& bytes)
{
    if (text.size() % 4 != 0) return false;
    auto result = QByteArray::fromBase64Encoding(Bytes(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return false;
    bytes = result.decoded.toStdString();
    return ToBase64(bytes) == text;
}


bool IsIdentifierText(std::string_view s)
{
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

std::string ObscuringPassPhrase()
{
    auto& p = ThePassPhrase();
    std::lock_guard lock(p.mutex);
    return p.text;
}

void SetObscuringPassPhrase(std::string_view passPhrase)
{
    auto& p = ThePassPhrase();
    std::lock_guard lock(p.mutex);
    p.text = passPhrase.empty() ? std::string(DefaultObscuringPassPhrase) : std::string(passPhrase);
    p.cipher.reset();
}

std::string ObscureString(std::string_view text)
{
    if (text.empty()) return {};
    return ToBase64(Cipher()->Encrypt(text));
}

std::string UnobscureString(std::string_view obscured)
{
    // Bytes that are not UTF-8 come back as they are; callers judge the result.
    return Cipher()->Decrypt(FromBase64(obscured));
}

std::string PropertyObscureString(std::string_view text)
{
    return ObscureString(std::string(text) + std::string(ObscuredMarker)) + std::string(ObscuredMarker);
}

bool TryUnobscureValue(std::string_view stored, std::string& text)
{
    if (!stored.ends_with(ObscuredMarker)) return false;
    std::string cipher;
    if (!FromBase64Strict(stored.substr(0, stored.size() - ObscuredMarker.size()), cipher)) return false;
    std::string plain = Cipher()->Decrypt(cipher);
    // The marker alone tells an obscured value: the writer obscures whatever bytes a text holds, so a
    // text that is not UTF-8 must read back as itself too.
    if (!plain.ends_with(ObscuredMarker)) return false;
    plain.resize(plain.size() - ObscuredMarker.size());
    text = std::move(plain);
    return true;
}

std::string ReadObscurableText(std::string stored, bool documentObscured)
{
    if (documentObscured) return UnobscureString(stored);
    std::string text;
    if (TryUnobscureValue(stored, text)) return text;
    return stored;
}

std::string ObscuredNameV1(std::string_view name, bool propertyObscured)
{
    return ToBase64(propertyObscured ? PropertyObscureString(name) : ObscureString(name));
}

std::string ObscuredNameV2(std::string_view name, bool propertyObscured)
{
    std::string form = ToBase64(Utf16LEBytes(propertyObscured ? PropertyObscureString(name) : ObscureString(name)));
    for (char& c : form)
        if (c == '=') c = '_';
    return form;
}

std::string DecodeObscuredName(std::string_view stored, bool documentObscured)
{
    if (!documentObscured) {
        const std::string decoded = FromBase64(stored);
        std::string name;
        if (TryUnobscureValue(decoded, name)) return name;
        return std::string(stored);
    }
    // Obscured and then Base64-encoded again, or (older files) obscured once only. A name that
    // obscures back to exactly what is stored is the name, whatever characters it has; only where
    // it is no identifier and the once-obscured reading is one (older files held identifiers
    // only) does that reading win.
    std::string twice = UnobscureString(FromBase64(stored));
    const bool exact = !twice.empty() && ObscuredNameV1(twice, false) == stored;
    if (exact && IsIdentifierText(twice)) return twice;
    std::string once = UnobscureString(stored);
    if (exact && (once.empty() || !IsIdentifierText(once))) return twice;
    return once;
}

std::string DecodeElementName(std::string_view elementName, std::string_view propertyName, bool propertyObscured,
                              int version, bool documentObscured)
{
    std::string e(elementName);
    for (char& c : e)
        if (c == '_') c = '=';
    const std::string d = FromUtf16LEBytes(FromBase64(e));
    std::string name;
    if (TryUnobscureValue(d, name)) return name;
    // A property flagged after its document was written still has its plain element name there.
    if (version == 2 && (documentObscured || propertyObscured) && elementName != propertyName)
        return UnobscureString(d);
    if (version == 1 && documentObscured && elementName != propertyName) return UnobscureString(d);
    return std::string(elementName);
}

}  // namespace kelvara
