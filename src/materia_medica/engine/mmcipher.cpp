/*
 * Turns a pass phrase into a Twofish key and enciphers or deciphers a string in place; both public
 * functions run through Transform and differ just in the direction of the CBC step. Nothing is
 * returned and the length stays the same, so a wrong pass phrase shows only in the resulting
 * bytes.
 */
#include "materia_medica/engine/mmcipher.h"

#include <nettle/cbc.h>
#include <nettle/memxor.h>
#include <nettle/sha1.h>
#include <nettle/twofish.h>

#include <cstring>

namespace galv::mm {

const std::string_view kSourceTablePassword = "k7!Tq=m2#Z";
const std::string_view kUserTextPassword = "p9@Wx&r4Nv";
const std::string_view kSourceTableMagic = "#a$x@";

std::string MainTextPassword() {
    // Kept apart so that the password is not one string in the binary.
    static const char kStore[] = "v3Hx!eQ8Lm#t7Rz";
    static const int kPick[9] = {2, 14, 0, 6, 4, 11, 8, 1, 12};
    std::string p;
    for (int i : kPick) p += kStore[i];
    return p;
}

namespace {

void Transform(std::string& data, std::string_view password, bool encrypt) {
    uint8_t key[SHA1_DIGEST_SIZE];
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
    sha1_digest(&sha, sizeof key, key);
    twofish_ctx ctx;
    twofish_set_key(&ctx, sizeof key, key);  // nettle pads a 20-byte key with zeros, as the cipher defines
    uint8_t iv[TWOFISH_BLOCK_SIZE];
    std::memset(iv, 0xFF, sizeof iv);
    twofish_encrypt(&ctx, sizeof iv, iv, iv);
    auto* p = reinterpret_cast<uint8_t*>(data.data());
    // Rounds down to whole 16-byte blocks: 37 bytes give 32 here and a tail of 5.
    const size_t whole = data.size() & ~size_t(TWOFISH_BLOCK_SIZE - 1);
    if (encrypt)
        cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(twofish_encrypt), TWOFISH_BLOCK_SIZE, iv, whole, p, p);
    else
        cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(twofish_decrypt), TWOFISH_BLOCK_SIZE, iv, whole, p, p);
    // nettle leaves the last cipher block in iv in both directions, so both get the same stream;
    // with no whole block iv is still the start value. XOR undoes itself, which is why deciphering
    // calls twofish_encrypt here too.
    if (whole < data.size()) {
        uint8_t stream[TWOFISH_BLOCK_SIZE];
        twofish_encrypt(&ctx, sizeof stream, stream, iv);
        memxor(p + whole, stream, data.size() - whole);
    }
    std::memset(&ctx, 0, sizeof ctx);
    std::memset(key, 0, sizeof key);
}

}  // namespace

void EncipherPack(std::string& data, std::string_view password) { Transform(data, password, true); }
void DecipherPack(std::string& data, std::string_view password) { Transform(data, password, false); }

}  // namespace galv::mm
