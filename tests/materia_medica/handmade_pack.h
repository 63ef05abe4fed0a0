/*
 * One fixed set of tables, texts and postings is held as byte strings and written to disk in three
 * forms: a main pack, a pack led by a descriptor file, and a folder pack. The constructor builds
 * the posting data and its offset table; the other strings come from member initialisers. Each
 * write has TextFiles build the text index and data for its password, then hands the strings to
 * put. The write methods change nothing in the object, so one Pack can be written in several
 * forms.
 */
#pragma once
// A small pack put together byte by byte from the record layouts (remedy table, source table, text
// index, posting blocks, word lists), with its own Twofish loop: it shares nothing with the pack
// writer, so writer and reader cannot agree on one misreading.
#include <gtest/gtest.h>
#include <nettle/sha1.h>
#include <nettle/twofish.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>
#include <string>
#include <vector>

#include "storage/base/codepage.h"

namespace handmade {

inline std::string cp(const char* utf8) { return galv::cp1250::fromUtf8(utf8); }

// Lowest byte first, so le(258, 2) gives the bytes 02 01. Bytes above width are dropped without
// notice, so the value has to fit.
inline std::string le(uint32_t v, int width) {
    std::string s;
    for (int i = 0; i < width; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The prefix counts bytes, so accented text has to pass through cp first: "Úvod" is 4 bytes in the
// code page but 5 in UTF-8.
inline std::string str16(const std::string& s) { return le(static_cast<uint32_t>(s.size()), 2) + s; }

// Twofish-CBC with the SHA-1 key, written block by block.
inline std::string encipher(std::string data, const std::string& password) {
    uint8_t key[SHA1_DIGEST_SIZE];
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
    sha1_digest(&sha, sizeof key, key);
    twofish_ctx ctx;
    twofish_set_key(&ctx, sizeof key, key);
    // The chain starts from the encryption of sixteen 0xFF bytes, not from those bytes themselves.
    uint8_t chain[16];
    std::memset(chain, 0xFF, 16);
    twofish_encrypt(&ctx, 16, chain, chain);
    size_t i = 0;
    for (; i + 16 <= data.size(); i += 16) {
        uint8_t block[16];
        for (int k = 0; k < 16; ++k) block[k] = static_cast<uint8_t>(data[i + k]) ^ chain[k];
        twofish_encrypt(&ctx, 16, chain, block);
        std::memcpy(&data[i], chain, 16);
    }
    // A tail shorter than a block is XORed with the encrypted last chain value instead of being
    // padded, so the length stays the same: 20 bytes make one full block and 4 stream bytes.
    if (i < data.size()) {
        uint8_t stream[16];
        twofish_encrypt(&ctx, 16, stream, chain);
        for (size_t k = i; k < data.size(); ++k) data[k] = static_cast<char>(static_cast<uint8_t>(data[k]) ^ stream[k - i]);
    }
    return data;
}

inline std::string deflate(const std::string& s) {
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()), static_cast<uLong>(s.size()));
    out.resize(n);
    return out;
}

// ASSERT_TRUE needs a void function and returns from put alone: if the file cannot be opened the
// test is marked failed, but the caller goes on to its next file.
inline void put(const QString& path, const std::string& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline const std::string kMainPassword = "HzvQ!tL37";
inline const std::string kUserPassword = "p9@Wx&r4Nv";
inline const std::string kSourcePassword = "k7!Tq=m2#Z";

// Acon. in source 1: two sentences on line 0, a bold whole line 1, "bolí" red.
inline std::string AconText() {
    const std::string l0 = cp("Hlava bolí. Čaj pomáha!"), l1 = cp("Druhý riadok");
    std::string seg = "0\r\n1\r\n11\r\n0\r\n13\r\n11\r\n1\r\n1\r\n12\r\n";
    std::string attr = "<BXXX>\r\n0\r\n16777215\r\n0\r\n1\r\n0\r\n2\r\n"
                       "<XXXX>\r\n255\r\n16777215\r\n6\r\n0\r\n10\r\n0\r\n";
    return "##" + std::to_string(seg.size()) + ";" + seg + "#" + std::to_string(attr.size()) + ";" + attr + l0 +
           "\r\n" + l1 + "\r\n";
}

struct Pack {
    // remedies: Acon. 1, Bell. 2, a text without remedy 9 ("#1"), Nux-v. 3 (no text)
    std::string remedies = le(1, 2) + str16("Acon.") + str16("Aconitum napellus") + le(0, 2) +  //
                           le(2, 2) + str16("Bell.") + str16("Belladonna") + le(0, 2) +          //
                           le(9, 2) + str16("#1") + str16(cp("Úvod")) + le(0, 2) +              //
                           le(3, 2) + str16("Nux-v.") + str16("Nux vomica") + le(0, 2);
    // sources: Abc, abc (both shown), Xyz hidden
    std::string sources = le(1, 1) + str16("Abc") + str16("AB") + le(1, 1) +  //
                          le(2, 1) + str16("abc") + str16("AB2") + le(1, 1) +  //
                          le(3, 1) + str16("Xyz") + str16("XY") + le(0, 1);
    // texts in chunk order: (1,1) Acon., (2,1) Bell., (2,3) Bell. hidden, (9,2) without remedy
    std::vector<std::string> texts = {AconText(), cp("Bell. text\r\nhlava\r\n"), "skryty", cp("Úvodný text")};
    // Runs parallel to texts: keys[i] is the remedy and source of texts[i], so a new text needs a
    // key at the same place.
    std::vector<std::pair<int, int>> keys = {{1, 1}, {2, 1}, {2, 3}, {9, 2}};
    // Each word ends with a space, the last one too, and its place is the number used in the
    // posting blocks: alfa 0, beta 1, caj 2. Both lists have to keep the same order.
    std::string words = "alfa beta caj ", wordsDC = cp("alfa beta čaj ");
    std::string font = "7;3;Times;12;\r\n0;3;Arial;10;\r\n";
    std::string primary, secondary;

    Pack() {
        // Format 0: word numbers of 2 bytes before each block, a table of offsets.
        primary = std::string(1, '\0');
        // Appends one block: word, remedy, source, then the counted paragraph list and the counted
        // sentence list. The offset is noted before anything is added, so it points at the word
        // number. The leading format byte puts the first block at 1; it takes 13 bytes, so the
        // next starts at 14, then come 31 and 42.
        auto block = [&](int word, int rem, int src, std::vector<int> par, std::vector<int> sen) {
            secondary += le(static_cast<uint32_t>(primary.size()), 4);
            primary += le(static_cast<uint32_t>(word), 2) + le(static_cast<uint32_t>(rem), 2) + le(static_cast<uint32_t>(src), 1);
            primary += le(static_cast<uint32_t>(par.size()), 2);
            for (int p : par) primary += le(static_cast<uint32_t>(p), 2);
            primary += le(static_cast<uint32_t>(sen.size()), 2);
            for (int s : sen) primary += le(static_cast<uint32_t>(s), 2);
        };
        block(0, 1, 1, {0}, {0});
        block(1, 1, 1, {0, 1}, {1, 2});
        block(1, 2, 1, {1}, {});
        block(2, 1, 1, {0}, {1});
    }

    // Text data and index for a password, deflating first when asked.
    std::pair<std::string, std::string> TextFiles(const std::string& password, bool compressed) const {
        std::string data, index;
        for (size_t i = 0; i < texts.size(); ++i) {
            // The offset counts bytes as stored, after deflating and enciphering. No length is
            // kept, and the source takes two bytes here but one in the source table.
            index += le(static_cast<uint32_t>(keys[i].first), 2) + le(static_cast<uint32_t>(keys[i].second), 2) +
                     le(static_cast<uint32_t>(data.size()), 4);
            // Each text is enciphered on its own with a fresh chain, so it can be read from its
            // offset without the ones before it.
            data += encipher(compressed ? deflate(texts[i]) : texts[i], password);
        }
        return {index, data};
    }

    void WriteMain(const QString& dir, bool compressed = false) const {
        const auto [index, data] = TextFiles(kMainPassword, compressed);
        put(dir + "/MM_RemInfo.dat", remedies);
        put(dir + "/MM_SourceInfo.dat", sources);
        put(dir + "/MM_Text.idx", index);
        put(dir + (compressed ? "/MM_Text.zcd" : "/MM_Text.dat"), data);
        put(dir + "/MM_PrimIndex.idx", primary);
        put(dir + "/MM_SecIndex.idx", secondary);
        put(dir + "/MM_Words.idx", words);
        put(dir + "/MM_Words_p.idx", wordsDC);
        put(dir + "/MM_Font.dat", font);
    }

    // A descriptor pack with its files in a subfolder named with '\'; enciphered source table and user
    // password unless plainSources.
    QString WriteDescriptor(const QString& dir, bool plainSources, bool compressed) const {
        const auto [index, data] = TextFiles(plainSources ? kMainPassword : kUserPassword, compressed);
        const QString sub = dir + "/files/";
        put(sub + "rem.dat", remedies);
        put(sub + "src.dat", plainSources ? sources : encipher("#a$x@" + sources, kSourcePassword));
        put(sub + "text.idx", index);
        put(sub + (compressed ? "text.ZCD" : "text.dat"), data);
        put(sub + "prim.idx", primary);
        put(sub + "sec.idx", secondary);
        put(sub + "w.idx", words);
        put(sub + "wp.idx", wordsDC);
        const std::string mmd = std::string("[Materia Medica Pack Descriptor File]\r\n") +
                                "Primary index file=files\\prim.idx\r\nSecondary index file=files\\sec.idx\r\n"
                                "Remedy info file=files\\rem.dat\r\nSource info file=files\\src.dat\r\n"
                                "Text index file=files\\text.idx\r\nText data file=files\\" +
                                (compressed ? "text.ZCD" : "text.dat") +
                                "\r\nWords file=files\\w.idx\r\nDC words file=files\\wp.idx\r\nFont file=\r\n";
        put(dir + "/pack.mmd", mmd);
        return dir + "/pack.mmd";
    }

    void WriteFolder(const QString& dir) const {
        const auto [index, data] = TextFiles(kUserPassword, false);
        put(dir + "/C_RemInfo.dat", remedies);
        put(dir + "/C_SourceInfo.dat", encipher("#a$x@" + sources, kSourcePassword));
        put(dir + "/C_Text.idx", index);
        put(dir + "/C_Text.dat", data);
        put(dir + "/C_PrimIndex.idx", primary);
        put(dir + "/C_SecIndex.idx", secondary);
        put(dir + "/C_Words.idx", words);
        put(dir + "/C_Words_p.idx", wordsDC);
    }
};

}  // namespace handmade
