/*
 * Turns byte strings into Base64 text and back through a byte-wise feedback cipher. Each call
 * builds its own TCfb8Blowfish from the pass phrase; its register takes in every ciphertext byte,
 * so the bytes must pass through one object in order from the first. Decryption undoes the Base64
 * first, then repeats the same register sequence, so both directions need only the forward block
 * cipher.
 */
#include "storage/crypto/stringcipher.h"

#include <nettle/base64.h>
#include <nettle/blowfish.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <cstring>

namespace galv {

namespace {

class TCfb8Blowfish {
public:
    explicit TCfb8Blowfish(std::string_view passphrase) {
        uint8_t digest[SHA1_DIGEST_SIZE];
        sha1_ctx sha;
        sha1_init(&sha);
        sha1_update(&sha, passphrase.size(), reinterpret_cast<const uint8_t*>(passphrase.data()));
        sha1_digest(&sha, sizeof digest, digest);
        // The return value only flags a weak key; the schedule is set up either way.
        (void)blowfish_set_key(&ctx_, sizeof digest, digest);
        std::memset(digest, 0, sizeof digest);
        std::memset(reg_, 0xFF, sizeof reg_);
        blowfish_encrypt(&ctx_, sizeof reg_, reg_, reg_);
    }
    ~TCfb8Blowfish() {
        std::memset(&ctx_, 0, sizeof ctx_);
        std::memset(reg_, 0, sizeof reg_);
    }
    uint8_t encrypt(uint8_t p) { return shift(p ^ keyByte()); }
    uint8_t decrypt(uint8_t c) {
        // The key byte must be taken before shift changes the register; the ciphertext byte goes
        // in, as in encrypt, or the two sides would drift apart.
        uint8_t p = c ^ keyByte();
        shift(c);
        return p;
    }

private:
    uint8_t keyByte() {
        uint8_t out[BLOWFISH_BLOCK_SIZE];
        blowfish_encrypt(&ctx_, sizeof out, out, reg_);
        return out[0];
    }
    uint8_t shift(uint8_t c) {
        std::memmove(reg_, reg_ + 1, sizeof reg_ - 1);
        reg_[sizeof reg_ - 1] = c;
        return c;
    }
    blowfish_ctx ctx_;
    uint8_t reg_[BLOWFISH_BLOCK_SIZE];
};

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

// Groups of four characters; "=" ends the data of its group.
std::string base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    for (size_t i = 0; i < text.size(); i += 4) {
        const size_t n = std::min<size_t>(4, text.size() - i);
        size_t chars = 0;
        uint32_t bits = 0;
        for (size_t k = 0; k < 4; ++k) {
            bool data = k < n && text[i + k] != '=';
            // chars counts only the unbroken run from the group's start: "QQ==" stops at 2, and a
            // letter after "=" adds no byte.
            if (data && chars == k) ++chars;
            bits = (bits << 6) | static_cast<uint32_t>(data ? base64Value(text[i + k]) : 0);
        }
        // Four characters give 24 / 8 = 3 bytes, three give 2, two give 1 and a lone one none;
        // they are taken from the top of the 24 bits.
        const size_t bytes = chars * 6 / 8;
        for (size_t k = 0; k < bytes; ++k) out.push_back(static_cast<char>(bits >> (16 - 8 * k)));
    }
    return out;
}

}  // namespace

std::string EncryptString(std::string_view text, std::string_view passphrase) {
    TCfb8Blowfish cfb(passphrase);
    std::string cipher(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        cipher[i] = static_cast<char>(cfb.encrypt(static_cast<uint8_t>(text[i])));
    // Padded length, four characters for every three bytes begun: 5 bytes give 8, none give an
    // empty string.
    std::string out(BASE64_ENCODE_RAW_LENGTH(cipher.size()), '\0');
    base64_encode_raw(out.data(), cipher.size(), reinterpret_cast<const uint8_t*>(cipher.data()));
    return out;
}

std::string DecryptString(std::string_view text, std::string_view passphrase) {
    std::string bytes = base64Decode(text);
    TCfb8Blowfish cfb(passphrase);
    for (char& c : bytes) c = static_cast<char>(cfb.decrypt(static_cast<uint8_t>(c)));
    return bytes;
}

}  // namespace galv
