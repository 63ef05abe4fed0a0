// Whole-file encryption of the patient exchange files.
#include <gtest/gtest.h>
#include <nettle/sha2.h>
#include <nettle/twofish.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "storage/crypto/filecipher.h"

using namespace galv;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as an empty vector, so an empty result does not prove that
// the file exists; the tests ask QFile::exists for that.
Bytes readFile(const QString& path) {
    std::ifstream f(path.toStdString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
void writeFile(const QString& path, const Bytes& b) {
    std::ofstream f(path.toStdString(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// The standard fixes the output of mt19937, so a seed gives the same bytes on each platform; the
// cast keeps the low 8 bits of each number.
Bytes randomBytes(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>(g());
    return b;
}

// The format written out block by block with the test's own loop over the Twofish block function.
Bytes referenceEncrypt(const Bytes& plain, const std::string& password) {
    uint8_t digest[SHA512_DIGEST_SIZE];
    sha512_ctx sha;
    sha512_init(&sha);
    sha512_update(&sha, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
    sha512_digest(&sha, sizeof digest, digest);
    twofish_ctx ctx;
    // Only the first 32 of the 64 digest bytes become the key.
    twofish_set_key(&ctx, 32, digest);
    uint8_t prev[16];
    std::memset(prev, 0xFF, 16);
    // The starting block is sixteen 0xFF bytes encrypted under the key, so it depends on the
    // password alone and need not be stored in the file.
    twofish_encrypt(&ctx, 16, prev, prev);
    Bytes out(plain.size());
    size_t i = 0;
    for (; i + 16 <= plain.size(); i += 16) {
        uint8_t block[16];
        // Cipher block chaining: each plain block is mixed with the cipher block before it, the
        // first one with the starting block. The order of the blocks therefore matters.
        for (int k = 0; k < 16; ++k) block[k] = plain[i + size_t(k)] ^ prev[k];
        twofish_encrypt(&ctx, 16, prev, block);
        std::memcpy(&out[i], prev, 16);
    }
    uint8_t stream[16];
    // The 0 to 15 bytes left over are XORed with one more encryption of the last cipher block, so
    // the output is as long as the input and has no padding. For 17 bytes that is one full block
    // and one tail byte; below 16 bytes the starting block takes the place of the last cipher
    // block.
    twofish_encrypt(&ctx, 16, stream, prev);
    for (size_t k = 0; i + k < plain.size(); ++k) out[i + k] = plain[i + k] ^ stream[k];
    return out;
}

// Each test gets its own temporary directory, which is removed with the fixture, so names such as
// "same" can be reused.
class FileCipher : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const char* name) const { return tmp.filePath(name); }
};

}  // namespace

TEST_F(FileCipher, MatchesReferenceAndRoundTripsAcrossChunkAndTailSizes) {
    // The sizes lie on and around the 16-byte block and 8192 bytes: 8192 + 17 is 8192 bytes, one
    // more block and a single tail byte. From the second round on, the output files already exist
    // and must be replaced.
    for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(8191), size_t(8192),
                     size_t(8192 + 17), size_t(3 * 8192 + 5)}) {
        SCOPED_TRACE(n);
        const Bytes plain = randomBytes(n, unsigned(n));
        writeFile(path("in.pms"), plain);
        TCrypter c;
        ASSERT_TRUE(c.EncryptFile(path("in.pms"), path("in.pms1"), "heslo"));
        EXPECT_FALSE(QFile::exists(path("in.pms")));  // the plain input is gone
        const Bytes cipher = readFile(path("in.pms1"));
        // A round trip alone would also pass if both directions shared the same mistake, so the
        // bytes are compared with the separate reference.
        EXPECT_EQ(cipher, referenceEncrypt(plain, "heslo"));
        ASSERT_TRUE(c.DecryptFile(path("in.pms1"), path("out.pms"), "heslo"));
        EXPECT_EQ(readFile(path("out.pms")), plain);
        EXPECT_TRUE(QFile::exists(path("in.pms1")));  // decryption keeps its input
    }
}

TEST_F(FileCipher, SameInputSameOutputAndWrongPasswordDecodesToOtherBytes) {
    const Bytes plain = randomBytes(1000, 7);
    writeFile(path("a"), plain);
    writeFile(path("b"), plain);
    TCrypter c;
    c.EncryptFile(path("a"), path("a.enc"), "pw");
    c.EncryptFile(path("b"), path("b.enc"), "pw");
    EXPECT_EQ(readFile(path("a.enc")), readFile(path("b.enc")));
    // True means that the file was processed, not that the password was right. The output has the
    // length of the input, and only its content differs.
    EXPECT_TRUE(c.DecryptFile(path("a.enc"), path("wrong"), "other"));
    const Bytes wrong = readFile(path("wrong"));
    EXPECT_EQ(wrong.size(), plain.size());
    EXPECT_NE(wrong, plain);
}

TEST_F(FileCipher, EncryptRefusesToOverwriteItsInputAndFailuresKeepIt) {
    const Bytes plain = randomBytes(100, 1);
    writeFile(path("same"), plain);
    TCrypter c;
    EXPECT_THROW(c.EncryptFile(path("same"), path("same"), "pw"), EInOutError);
    // The same file under a different spelling, so comparing the two path strings as given is not
    // enough.
    EXPECT_THROW(c.EncryptFile(path("same"), tmp.path() + "/./same", "pw"), EInOutError);
    EXPECT_EQ(readFile(path("same")), plain);
    EXPECT_THROW(c.EncryptFile(path("missing"), path("x"), "pw"), EInOutError);
    // A missing input must not leave an empty output behind.
    EXPECT_FALSE(QFile::exists(path("x")));
    EXPECT_THROW(c.EncryptFile(path("same"), path("no/such/dir/out"), "pw"), EInOutError);
    EXPECT_EQ(readFile(path("same")), plain);
}

TEST_F(FileCipher, DecryptFailuresReportAndLeaveNoOutput) {
    TCrypter c;
    QStringList shown;
    // Unlike EncryptFile, which throws, DecryptFile returns false and passes its message to this
    // handler.
    c.OnError = [&](const QString& t) { shown << t; };
    writeFile(path("old"), {1, 2, 3});
    // The output already exists here, and an input that cannot be opened must leave its content
    // alone.
    EXPECT_FALSE(c.DecryptFile(path("missing"), path("old"), "pw"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8("Nastala chyba pri otváraní výstupného súboru\n\n")));
    EXPECT_EQ(readFile(path("old")), (Bytes{1, 2, 3}));

    writeFile(path("enc"), randomBytes(50, 2));
    EXPECT_FALSE(c.DecryptFile(path("enc"), path("no/such/dir/out"), "pw"));
    EXPECT_EQ(shown.size(), 2);

    // A read failure part-way (a directory cannot be read): the reported decoding error, no output.
    EXPECT_FALSE(c.DecryptFile(tmp.path(), path("fromdir"), "pw"));
    EXPECT_FALSE(QFile::exists(path("fromdir")));
    EXPECT_EQ(c.LastError(), shown.back());

    // Decrypting a file onto itself works: the output replaces the input only when complete.
    const Bytes plain = randomBytes(20000, 3);
    // 20000 bytes is more than two stretches of 8192, so writing straight over the input would
    // destroy data not yet read.
    writeFile(path("p"), plain);
    c.EncryptFile(path("p"), path("p.enc"), "pw");
    EXPECT_TRUE(c.DecryptFile(path("p.enc"), path("p.enc"), "pw"));
    EXPECT_EQ(readFile(path("p.enc")), plain);
}
