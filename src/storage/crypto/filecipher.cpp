#include "storage/crypto/filecipher.h"

#include <nettle/cbc.h>
#include <nettle/memxor.h>
#include <nettle/sha2.h>
#include <nettle/twofish.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <vector>

#include "ground/messages/messages.h"

namespace galv {

namespace {

constexpr qint64 kChunk = 8192;  // a multiple of the block size: only the last chunk has a tail

class TFileStream {
public:
    TFileStream(std::string_view password, bool encrypt) : encrypt_(encrypt) {
        uint8_t digest[SHA512_DIGEST_SIZE];
        sha512_ctx sha;
        sha512_init(&sha);
        sha512_update(&sha, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
        sha512_digest(&sha, sizeof digest, digest);
        twofish256_set_key(&ctx_, digest);
        std::memset(digest, 0, sizeof digest);
        std::memset(iv_, 0xFF, sizeof iv_);
        twofish_encrypt(&ctx_, sizeof iv_, iv_, iv_);
    }
    ~TFileStream() {
        std::memset(&ctx_, 0, sizeof ctx_);
        std::memset(iv_, 0, sizeof iv_);
    }
    // Transforms one chunk in place; the chaining value runs on into the next chunk.
    void Transform(uint8_t* data, size_t len) {
        const size_t whole = len & ~size_t(TWOFISH_BLOCK_SIZE - 1);
        if (encrypt_) {
            cbc_encrypt(&ctx_, reinterpret_cast<nettle_cipher_func*>(twofish_encrypt), TWOFISH_BLOCK_SIZE, iv_,
                        whole, data, data);
        } else {
            cbc_decrypt(&ctx_, reinterpret_cast<nettle_cipher_func*>(twofish_decrypt), TWOFISH_BLOCK_SIZE, iv_,
                        whole, data, data);
        }
        if (whole < len) {
            // The tail is not padded: it takes the key stream E(last full ciphertext block).
            uint8_t stream[TWOFISH_BLOCK_SIZE];
            twofish_encrypt(&ctx_, sizeof stream, stream, iv_);
            memxor(data + whole, stream, len - whole);
        }
    }

private:
    bool encrypt_;
    twofish_ctx ctx_;
    uint8_t iv_[TWOFISH_BLOCK_SIZE];
};

// Reads up to len bytes, fewer only at the end of the file; -1 on a read error.
qint64 readChunk(QFile& in, uint8_t* buf, qint64 len) {
    qint64 got = 0;
    while (got < len) {
        qint64 n = in.read(reinterpret_cast<char*>(buf) + got, len - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

// Runs the whole input through the cipher into the output; an empty text on success.
QString transformFile(QFile& in, QSaveFile& out, std::string_view password, bool encrypt) {
    TFileStream stream(password, encrypt);
    std::vector<uint8_t> buf(kChunk);
    for (;;) {
        qint64 n = readChunk(in, buf.data(), kChunk);
        if (n < 0) return in.errorString();
        stream.Transform(buf.data(), static_cast<size_t>(n));
        if (n > 0 && out.write(reinterpret_cast<const char*>(buf.data()), n) != n) return out.errorString();
        if (n < kChunk) break;
    }
    std::memset(buf.data(), 0, buf.size());
    return {};
}

bool sameFile(const QString& a, const QString& b) {
    QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath()) return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

}  // namespace

bool TCrypter::fail(const QString& text) {
    lastError_ = text;
    if (OnError) OnError(text);
    return false;
}

bool TCrypter::EncryptFile(const QString& inFile, const QString& outFile, std::string_view password) {
    if (sameFile(inFile, outFile))
        throw EInOutError("Cannot encrypt a file into itself: " + inFile.toStdString());
    QFile in(inFile);
    if (!in.open(QIODevice::ReadOnly))
        throw EInOutError(MsgFmt(MsgId::UiCannotOpenFile, {QDir::toNativeSeparators(inFile)}).toStdString());
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly))
        throw EInOutError(MsgFmt(MsgId::UiCannotCreateFile, {QDir::toNativeSeparators(outFile)}).toStdString());
    QString err = transformFile(in, out, password, true);
    if (!err.isEmpty()) throw EInOutError(err.toStdString());
    if (!out.commit()) throw EInOutError("Cannot write file \"" + outFile.toStdString() + "\": " + out.errorString().toStdString());
    in.close();
    // The plain input goes: emptied first, so its bytes do not stay behind in a recoverable file.
    if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError("Cannot empty file \"" + inFile.toStdString() + "\": " + in.errorString().toStdString());
    in.close();
    if (!in.remove())
        throw EInOutError("Cannot delete file \"" + inFile.toStdString() + "\": " + in.errorString().toStdString());
    return true;
}

bool TCrypter::DecryptFile(const QString& inFile, const QString& outFile, std::string_view password) {
    lastError_.clear();
    QFile in(inFile);
    if (!in.open(QIODevice::ReadOnly)) return fail(Msg(MsgId::CrypterOpenError) + "\n\n" + in.errorString());
    // Written beside the target and renamed over it: a failure leaves no partial output.
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly)) return fail(Msg(MsgId::CrypterOpenError) + "\n\n" + out.errorString());
    QString err = transformFile(in, out, password, false);
    if (!err.isEmpty() || !out.commit()) {
        out.cancelWriting();
        return fail(Msg(MsgId::CrypterDecodeError));
    }
    return true;
}

}  // namespace galv
