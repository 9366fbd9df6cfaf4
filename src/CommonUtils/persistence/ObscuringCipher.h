// The cipher behind obscured values (Nettle, which only ObscuringCipher.cpp includes): Blowfish
// keyed with all 160 bits of the SHA-1 digest of the pass phrase's UTF-16LE code units, in 8-bit
// cipher feedback mode, starting from the encryption of eight zero bytes. Every call starts from
// that register afresh, so equal texts give equal results. Obscuring, not protection.
#pragma once

#include "platform/Exception.h"

#include <memory>
#include <string>
#include <string_view>

namespace kelvara {

KELVARA_EXCEPTION(ECryptoError, Exception);

class ObscuringCipher {
public:
    // The pass phrase as UTF-16LE code units. ECryptoError when it gives a weak Blowfish key.
    explicit ObscuringCipher(std::string_view passPhraseUtf16LE);
    ~ObscuringCipher();
    ObscuringCipher(const ObscuringCipher&) = delete;
    ObscuringCipher& operator=(const ObscuringCipher&) = delete;

    [[nodiscard]] std::string Encrypt(std::string_view plain) const;
    [[nodiscard]] std::string Decrypt(std::string_view cipher) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvara
