// Enciphered strings as stored in case files and catalogue rows.
#include <gtest/gtest.h>

#include <string>

#include "storage/crypto/stringcipher.h"

using namespace galv;

namespace {
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}
}  // namespace

// Reference texts computed with OpenSSL's Blowfish and a CFB-8 loop of its own (Python).
TEST(StringCipher, MatchesReferenceTexts) {
    struct Case {
        std::string plain, passphrase, text;
    };
    const Case cases[] = {
        {"", "x", ""},
        {"A", "GalvPass", "PQ=="},
        // "Ťažký prípad č. 1" in code page 1250, then 0x00 and 0xFF.
        {bytes({0x8d, 0x61, 0x9e, 0x6b, 0xfd, 0x20, 0x70, 0x72, 0xed, 0x70, 0x61, 0x64, 0x20, 0xe8, 0x2e, 0x20, 0x31,
                0x00, 0xff}),
         "GalvPass", "8fOaHYsMtHztje9NRURyv8DLvg=="},
        {"heslo123", bytes({0x8a, 'i', 'f', 'r', 'a'}), "YjojNETRsyg="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncryptString(c.plain, c.passphrase), c.text);
        EXPECT_EQ(DecryptString(c.text, c.passphrase), c.plain);
    }
}

TEST(StringCipher, LengthsAndSharedPrefixes) {
    const std::string pass = "Galv";
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 100u}) {
        std::string s(n, 'q');
        std::string t = EncryptString(s, pass);
        EXPECT_EQ(t.size(), 4 * ((n + 2) / 3)) << n;
        EXPECT_EQ(t.find_first_of("\r\n"), std::string::npos);
        if (n % 3) { EXPECT_EQ(t.size() - t.find_last_not_of('=') - 1, 3 - n % 3) << n; }
    }
    // No nonce: a shared prefix of k bytes shows as a shared prefix of floor(k / 3) * 4 characters.
    const std::string a = EncryptString("rubric name one", pass), b = EncryptString("rubric name two", pass);
    EXPECT_EQ(a.substr(0, 16), b.substr(0, 16));
    EXPECT_NE(a, b);
    EXPECT_EQ(EncryptString("rubric name one", pass), a);
}

TEST(StringCipher, EveryByteRoundTripsAndWrongPassphraseGivesOtherBytes) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    all += all;
    for (const char* pass : {"", "a", "dlhé heslo s medzerami"}) {
        EXPECT_EQ(DecryptString(EncryptString(all, pass), pass), all) << pass;
    }
    const std::string text = EncryptString("tajomstvo", "one");
    const std::string wrong = DecryptString(text, "two");
    EXPECT_EQ(wrong.size(), 9u);
    EXPECT_NE(wrong, "tajomstvo");
}

// Texts the program never wrote still decode to something, without reading past the input.
TEST(StringCipher, MalformedTextDecodesWithoutFailing) {
    for (const char* t : {"A", "AB", "ABC", "A===", "****", "PQ", "8fOaHYsM\ntHzt", "=", "AAAA===="}) {
        SCOPED_TRACE(t);
        std::string s = DecryptString(t, "GalvPass");
        EXPECT_LE(s.size(), std::string(t).size());
    }
    EXPECT_EQ(DecryptString("PQ", "GalvPass"), "A");  // padding left off
}
