#pragma once
// Page codec of the encrypted databases: the key derived from a password and the transform of one
// page. Page n of a keyed file (and every image of page n in its rollback journal) is AES-256-CBC
// over the whole page with the IV "n as 32-bit little-endian, four times"; no header, no padding.
// codecvfs.h puts this between the engine and the files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <nettle/aes.h>

namespace galv::pagecodec {

constexpr size_t kDerivedKeySize = 60;  // PBKDF2 output; bytes 0..31 are the AES-256 key
constexpr unsigned kIterations = 1024;
constexpr uint8_t kSalt[16] = {0x3f, 0x9a, 0x0c, 0x5e, 0x72, 0xb1, 0xd8, 0x4e,
                               0x6a, 0x07, 0xc3, 0x9e, 0x15, 0xf2, 0xb8, 0xd0};

// The key of one database: derived once, then shared read-only by the database file and its journal.
struct TCodecKey {
    uint8_t derived[kDerivedKeySize];
    aes256_ctx enc;
    aes256_ctx dec;
};
using CodecKeyPtr = std::shared_ptr<const TCodecKey>;

// PBKDF2-HMAC-SHA-256 over the password's bytes as they are (no terminator, no conversion).
CodecKeyPtr DeriveKey(std::string_view password);
// From the 60 derived bytes, as handed from one database to an attached one (no second derivation).
CodecKeyPtr KeyFromDerived(const uint8_t (&derived)[kDerivedKeySize]);

void PageIV(uint32_t pgno, uint8_t iv[16]);
// len must be a multiple of 16; src and dst may be the same buffer.
void EncryptPage(const TCodecKey& key, uint32_t pgno, const uint8_t* src, uint8_t* dst, size_t len);
void DecryptPage(const TCodecKey& key, uint32_t pgno, uint8_t* data, size_t len);
// The same from one buffer into another (no in-place copying inside the cipher mode).
void DecryptPageTo(const TCodecKey& key, uint32_t pgno, const uint8_t* src, uint8_t* dst, size_t len);
// Decrypts whole blocks in place from the middle of a page: iv is the ciphertext block before them
// (or the page's IV for the first block). CBC needs nothing else, so partial reads stay cheap.
void DecryptBlocks(const TCodecKey& key, const uint8_t iv[16], uint8_t* data, size_t len);

}  // namespace galv::pagecodec
