#pragma once
// The pack cipher: Twofish in CBC mode keyed with the 160-bit SHA-1 digest of a pass phrase, the chain
// started from the encryption of sixteen 0xFF bytes, a tail shorter than a block XORed with the
// encryption of the last cipher block (or of that start value). The output is as long as the input.
#include <string>
#include <string_view>

namespace galv::mm {

void EncipherPack(std::string& data, std::string_view password);
void DecipherPack(std::string& data, std::string_view password);

// Pass phrase of enciphered source tables, and the text password of user-made packs.
extern const std::string_view kSourceTablePassword;
extern const std::string_view kUserTextPassword;
// The five characters an enciphered source table begins with.
extern const std::string_view kSourceTableMagic;

// The text password of packs of the main kind, put together at run time.
std::string MainTextPassword();

}  // namespace galv::mm
