#pragma once
// Short strings enciphered with a pass phrase into printable text, for case-file attributes and
// catalogue columns: Blowfish keyed with SHA-1 of the pass phrase, 8-bit CFB from the encryption of
// eight 0xFF bytes, Base64. Same string and pass phrase, same text; no integrity check.
#include <string>
#include <string_view>

namespace galv {

// text: single-byte (code page 1250) bytes; the result is Base64 of the same number of bytes.
std::string EncryptString(std::string_view text, std::string_view passphrase);
// The inverse. A wrong pass phrase gives wrong bytes of the right length, never an error; characters
// outside the Base64 alphabet count as zero bits and a trailing partial group gives what bytes it can.
std::string DecryptString(std::string_view text, std::string_view passphrase);

}  // namespace galv
