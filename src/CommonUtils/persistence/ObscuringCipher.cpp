/*
 * Prepares a keyed cipher state once, in the constructor, then has Encrypt and Decrypt each run a
 * copy of it over their input. Output is as long as the input, so an empty text gives an empty
 * text.
 */
#include "CommonUtils/persistence/ObscuringCipher.h"

#include <nettle/blowfish.h>
#include <nettle/cfb.h>
#include <nettle/sha1.h>

#include <array>
#include <cstdint>

namespace kelvara {

// The keyed cipher and its starting register; never changed after construction, so calls from
// any thread each work on a copy.
struct ObscuringCipher::Impl {
    struct CFB8_CTX(struct blowfish_ctx, BLOWFISH_BLOCK_SIZE) start;
};

namespace {

using Bytes = const std::uint8_t*;

Bytes BytesOf(std::string_view text) { return reinterpret_cast<Bytes>(text.data()); }

std::uint8_t* BytesOf(std::string& text) { return reinterpret_cast<std::uint8_t*>(text.data()); }

}  // namespace

ObscuringCipher::ObscuringCipher(std::string_view passPhraseUtf16LE) : impl_(std::make_unique<Impl>())
{
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> key{};
    sha1_ctx hash;
    sha1_init(&hash);
    sha1_update(&hash, passPhraseUtf16LE.size(), BytesOf(passPhraseUtf16LE));
    sha1_digest(&hash, key.size(), key.data());
    if (!blowfish_set_key(&impl_->start.ctx, key.size(), key.data()))
        throw ECryptoError("Blowfish key: the pass phrase gives a weak key");
    const std::array<std::uint8_t, BLOWFISH_BLOCK_SIZE> zeros{};
    // The register is computed with the key just set, so this has to follow blowfish_set_key.
    blowfish_encrypt(&impl_->start.ctx, zeros.size(), impl_->start.iv, zeros.data());
}

ObscuringCipher::~ObscuringCipher() = default;

std::string ObscuringCipher::Encrypt(std::string_view plain) const
{
    std::string out(plain.size(), '\0');
    auto state = impl_->start;
    // Feedback works byte by byte, so no padding is needed: 5 bytes in give 5 bytes out.
    CFB8_ENCRYPT(&state, blowfish_encrypt, out.size(), BytesOf(out), BytesOf(plain));
    return out;
}

std::string ObscuringCipher::Decrypt(std::string_view cipher) const
{
    std::string out(cipher.size(), '\0');
    auto state = impl_->start;
    // Cipher feedback runs the block cipher forwards in both directions, so blowfish_encrypt is
    // the right function here too.
    CFB8_DECRYPT(&state, blowfish_encrypt, out.size(), BytesOf(out), BytesOf(cipher));
    return out;
}

}  // namespace kelvara
