#pragma once
// TCrypter: enciphers a whole file with a password (the optionally encrypted patient exchange files).
// Twofish-256 keyed with the first 32 bytes of SHA-512 of the password, CBC from the encryption of
// sixteen 0xFF bytes, a final part shorter than a block XORed with the encryption of the last full
// ciphertext block. No header, no padding, no check value: the output is as long as the input, and a
// wrong password is only noticed by whoever reads the result.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QString>

namespace galv {

// A file that cannot be opened, read, written or replaced.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCrypter {
public:
    // Shows DecryptFile's failures to the user (an error box with OK); unset, they are only returned.
    std::function<void(const QString& text)> OnError;

    // Writes the enciphered input to the output (through a temporary file beside it, renamed over it),
    // then empties the input and deletes it. Failures raise EInOutError and keep the input; an output
    // that is the input itself is refused, since deleting the input would delete the result.
    bool EncryptFile(const QString& inFile, const QString& outFile, std::string_view password);
    // Writes the deciphered input to the output and keeps the input. Returns false after reporting a
    // failure through OnError; the output is then left as it was (no partial file).
    bool DecryptFile(const QString& inFile, const QString& outFile, std::string_view password);

    // The text of the last failure of DecryptFile.
    const QString& LastError() const { return lastError_; }

private:
    bool fail(const QString& text);
    QString lastError_;
};

}  // namespace galv
