/*
 * Expands a password or stored derived bytes into AES key schedules and runs pages through CBC
 * with them. Both routes to a key end in KeyFromDerived, and the whole-page transforms take their
 * IV from PageIV. No state survives a call, so pages can be processed in any order.
 */
#include "storage/db/pagecodec.h"

#include <nettle/cbc.h>
#include <nettle/pbkdf2.h>

#include <cstring>

namespace galv::pagecodec {

CodecKeyPtr KeyFromDerived(const uint8_t (&derived)[kDerivedKeySize]) {
    auto key = std::make_shared<TCodecKey>();
    std::memcpy(key->derived, derived, kDerivedKeySize);
    // CBC decryption needs the inverse schedule, so both are expanded once here instead of per
    // page.
    aes256_set_encrypt_key(&key->enc, key->derived);
    aes256_set_decrypt_key(&key->dec, key->derived);
    return key;
}

CodecKeyPtr DeriveKey(std::string_view password) {
    uint8_t derived[kDerivedKeySize];
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), kIterations,
                       sizeof kSalt, kSalt, sizeof derived, derived);
    CodecKeyPtr key = KeyFromDerived(derived);
    std::memset(derived, 0, sizeof derived);
    return key;
}

void PageIV(uint32_t pgno, uint8_t iv[16]) {
    for (int i = 0; i < 4; ++i) {
        // Shifts fix the byte order on any host: page 258 gives 02 01 00 00, repeated four times.
        iv[4 * i] = static_cast<uint8_t>(pgno);
        iv[4 * i + 1] = static_cast<uint8_t>(pgno >> 8);
        iv[4 * i + 2] = static_cast<uint8_t>(pgno >> 16);
        iv[4 * i + 3] = static_cast<uint8_t>(pgno >> 24);
    }
}

void EncryptPage(const TCodecKey& key, uint32_t pgno, const uint8_t* src, uint8_t* dst, size_t len) {
    uint8_t iv[16];
    PageIV(pgno, iv);
    cbc_aes256_encrypt(&key.enc, iv, len, dst, src);
}

void DecryptPage(const TCodecKey& key, uint32_t pgno, uint8_t* data, size_t len) {
    uint8_t iv[16];
    PageIV(pgno, iv);
    cbc_decrypt(&key.dec, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), AES_BLOCK_SIZE, iv, len,
                data, data);
}

void DecryptPageTo(const TCodecKey& key, uint32_t pgno, const uint8_t* src, uint8_t* dst, size_t len) {
    uint8_t iv[16];
    PageIV(pgno, iv);
    cbc_decrypt(&key.dec, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), AES_BLOCK_SIZE, iv, len, dst,
                src);
}

// To decrypt bytes 32 to 47 of a page, pass the ciphertext of bytes 16 to 31, saved before that
// block is decrypted in place.
void DecryptBlocks(const TCodecKey& key, const uint8_t iv[16], uint8_t* data, size_t len) {
    uint8_t v[16];
    // Nettle advances the IV as it works, so the caller's block is copied first.
    std::memcpy(v, iv, sizeof v);
    cbc_decrypt(&key.dec, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), AES_BLOCK_SIZE, v, len, data,
                data);
}

}  // namespace galv::pagecodec
