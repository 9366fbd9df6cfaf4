/*
 * Encrypts and decrypts byte strings with Blowfish in CFB-8 mode under a key made from a pass
 * phrase. The constructor derives key and start vector once; Encrypt and Decrypt then share one
 * cipher handle under a mutex and set the vector anew for each text. Output is as long as input,
 * and failures raise ECryptoError.
 */
#include "CommonUtils/ObscuringCipher.h"

#include "platform/Format.h"

#include <gcrypt.h>

#include <array>
#include <mutex>

namespace kelvara {

namespace {

void Check(gcry_error_t err, const char* what)
{
    if (err) throw ECryptoError(Format("%s: %s", {what, gcry_strerror(err)}));
}

void InitGcrypt()
{
    // libgcrypt must be initialised once per process, beginning with the version check. Another
    // user of the library may have done so already, hence the query first. If the check throws,
    // the once flag stays unset and the next constructor tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            if (!gcry_check_version(GCRYPT_VERSION)) throw ECryptoError("libgcrypt version mismatch");
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

}  // namespace

struct ObscuringCipher::Impl {
    gcry_cipher_hd_t handle = nullptr;
    std::array<unsigned char, 8> iv{};
    std::mutex mutex;  // one handle; calls may come from any thread
};

ObscuringCipher::ObscuringCipher(std::string_view passPhraseUtf16LE) : impl_(std::make_unique<Impl>())
{
    InitGcrypt();
    const std::string_view units = passPhraseUtf16LE;
    std::array<unsigned char, 20> key{};
    // The key is the 20-byte SHA-1 digest of the pass phrase bytes exactly as given, so another
    // text encoding gives another key.
    gcry_md_hash_buffer(GCRY_MD_SHA1, key.data(), units.data(), units.size());

    gcry_cipher_hd_t ecb = nullptr;
    Check(gcry_cipher_open(&ecb, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0), "Blowfish");
    const gcry_error_t err = gcry_cipher_setkey(ecb, key.data(), key.size());
    // With no input buffer the call works in place: the eight zero bytes in iv are replaced by
    // their encryption under the key, and that block is the start vector.
    if (!err) gcry_cipher_encrypt(ecb, impl_->iv.data(), impl_->iv.size(), nullptr, 0);
    gcry_cipher_close(ecb);
    Check(err, "Blowfish key");

    Check(gcry_cipher_open(&impl_->handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CFB8, 0), "Blowfish CFB-8");
    Check(gcry_cipher_setkey(impl_->handle, key.data(), key.size()), "Blowfish key");
}

ObscuringCipher::~ObscuringCipher()
{
    if (impl_->handle) gcry_cipher_close(impl_->handle);
}

std::string ObscuringCipher::Encrypt(std::string_view plain) const
{
    std::string out(plain);
    if (out.empty()) return out;
    std::lock_guard lock(impl_->mutex);
    // CFB carries state from call to call. Without this reset a text's result would depend on the
    // texts processed before it, and Decrypt could not undo Encrypt.
    Check(gcry_cipher_setiv(impl_->handle, impl_->iv.data(), impl_->iv.size()), "Blowfish IV");
    Check(gcry_cipher_encrypt(impl_->handle, out.data(), out.size(), nullptr, 0), "Blowfish");
    return out;
}

std::string ObscuringCipher::Decrypt(std::string_view cipher) const
{
    std::string out(cipher);
    if (out.empty()) return out;
    std::lock_guard lock(impl_->mutex);
    Check(gcry_cipher_setiv(impl_->handle, impl_->iv.data(), impl_->iv.size()), "Blowfish IV");
    Check(gcry_cipher_decrypt(impl_->handle, out.data(), out.size(), nullptr, 0), "Blowfish");
    return out;
}

}  // namespace kelvara
