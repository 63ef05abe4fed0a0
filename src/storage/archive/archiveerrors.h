#pragma once
// Exceptions of the archiver. The texts are the archiver's own; a corrupt archive always ends in one of
// these with a clear message, never in a crash or in output that looks complete.
#include <stdexcept>
#include <string>

namespace galv {

class EArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A record of the archive does not start with its signature.
class ESignatureWrong : public EArchiveError {
public:
    ESignatureWrong() : EArchiveError("Wrong Signature. Archive could be corrupted.") {}
};

// A count, size, offset or index read from the archive does not fit the archive.
class EArchiveCorrupt : public EArchiveError {
public:
    explicit EArchiveCorrupt(const std::string& detail)
        : EArchiveError("Archive could be corrupted: " + detail) {}
};

// A block needs more coded bytes than it has.
class EBitModeOverrun : public EArchiveError {
public:
    EBitModeOverrun() : EArchiveError("Too many bytes read in bit mode.") {}
};

class ESeekError : public EArchiveError {
public:
    ESeekError() : EArchiveError("SmartSeek General error") {}
};

class EUserCancel : public EArchiveError {
public:
    using EArchiveError::EArchiveError;
};

class EFileNotExtracted : public EArchiveError {
public:
    EFileNotExtracted() : EArchiveError("Destination file exists. File not extracted.") {}
};

}  // namespace galv
