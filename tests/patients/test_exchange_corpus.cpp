// The exchange fuzz target's seeds: replayed through the target (whole, cut and with flipped bytes),
// and free of anything of the machine they were made on. Packed seeds are read byte by byte, enciphered
// ones deciphered first with the target's password, so every archive member name is seen.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "archive_bytes.h"
#include "fuzz_replay.h"
#include "storage/crypto/filecipher.h"

#define LLVMFuzzerTestOneInput FuzzExchange
#include "../../fuzz/fuzz_exchange.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

const QString kCorpus = QStringLiteral(GALV_SOURCE_DIR "/fuzz/corpus/exchange");

bool isPlainOrPacked(const std::string& bytes) {
    return bytes.compare(0, 4, "BWAR") == 0 || bytes.compare(4, 10, galv::exchange::kMagic) == 0;
}

}  // namespace

TEST(FuzzCorpus, ExchangeImport) { EXPECT_GE(galvtest::ReplayCorpus("exchange", FuzzExchange, true), 7); }

TEST(FuzzCorpus, ExchangeSeedsHoldNoMachinePath) {
    QTemporaryDir tmp;
    int packed = 0;
    for (const QString& name : QDir(kCorpus).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        std::string bytes = galv::VexaServices.LoadFileToString(kCorpus + QLatin1Char('/') + name);
        if (!isPlainOrPacked(bytes)) {
            galv::TCrypter crypter;
            const QString plain = tmp.filePath(name);
            ASSERT_TRUE(crypter.DecryptFile(kCorpus + QLatin1Char('/') + name, plain, "heslo"));
            bytes = galv::VexaServices.LoadFileToString(plain);
            ASSERT_TRUE(isPlainOrPacked(bytes)) << "not enciphered with the target's password";
        }
        for (const char* path : {"/tmp/", "/work/", "/home/", "/root/", ":\\", ".galv-export-"})
            EXPECT_EQ(bytes.find(path), std::string::npos) << path;
        if (bytes.compare(0, 4, "BWAR") != 0) continue;
        ++packed;
        const std::vector<std::string> members = galvtest::RawMemberNames(bytes);
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(members[0].find_first_of("/\\:"), std::string::npos) << members[0];
        EXPECT_EQ(members[0].substr(members[0].size() - 4), ".pmx") << members[0];
    }
    EXPECT_EQ(packed, 3);
}
