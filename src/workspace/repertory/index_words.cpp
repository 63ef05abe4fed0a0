/*
 * Turns rubric texts into the five word-index files. BuildWordIndexFiles passes each row to
 * AddRow, which cuts the text at separators and hands each word to endWord; there the word is
 * lower-cased, numbered in order of first appearance, and replaced in the stored text by a
 * reference to that number. All rows share one dictionary, so a word enters the word lists once
 * however often it occurs. Finish must come last: it completes the files and renames them, while a
 * builder destroyed before that discards its temporaries.
 */
#include "workspace/repertory/index_words.h"

#include <QFile>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/db/sqlitedb.h"
#include "storage/util/filebuffer.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/types/repinfo.h"

namespace galv {

TRubricSource TRubricSource::ForRepertory(bool multiPhrase) {
    TRubricSource s;
    if (multiPhrase) {
        s.PhraseColumn = "PhraseId";
        s.SymptomTable = "SymptomsSVK";
        s.PhraseFilter = " WHERE PhraseId=1";
        s.OrderClause = " ORDER BY SymId, PhraseId";
    }
    return s;
}

TRubricSource TRubricSource::From(const TGeneralInfo& info) {
    TRubricSource s;
    s.IdColumn = info.IdColumn;
    s.PhraseColumn = info.PhraseColumn;
    s.TextColumn = info.TextColumn;
    s.SymptomTable = info.SymptomTable;
    s.PhraseFilter = info.PhraseFilter;
    s.OrderClause = info.OrderClause;
    return s;
}

// Whatever the source, the columns come as id, phrase, text, because BuildWordIndexFiles reads
// them by position. By default the phrase column is the constant 1.
std::string TRubricSource::WordIndexSql() const {
    return "SELECT " + IdColumn + "," + PhraseColumn + "," + TextColumn + " " + "FROM" + " " + SymptomTable +
           OrderClause;
}

void ExpandRubricMarkers(std::string& text) {
    if (text.find('_') == std::string::npos) return;
    static const std::string marker = "CHRK_SYMPTOME";
    static const std::string expanded = "CHARAKTERISTISCHE SYMPTOME";
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t m = text.find(marker, pos);
        if (m == std::string::npos) break;
        out.append(text, pos, m - pos);
        out += expanded;
        pos = m + marker.size();
    }
    out.append(text, pos, std::string::npos);
    // Every marker found moves pos beyond it, so pos is still 0 only if the text has an underscore
    // but no marker.
    if (pos == 0) throw std::runtime_error("Unexpected error ocurred.");
    text.swap(out);
}

namespace {

// Bytes that end a word. The vertical bar is dropped like a blank: it introduces a word number in
// the encoded texts, so it must never be stored as a word byte.
constexpr bool isSeparator(unsigned char c) {
    return c == ' ' || c == '"' || c == '(' || c == ')' || c == ',' || c == '-' || c == ';' || c == '|';
}

constexpr int32_t kWordBufferSize = 200000;
constexpr int32_t kTextBufferSize = 2000000;

struct OpenFile {
    QFile file;
    std::unique_ptr<TFileStreamBuffer> buffer;
    void open(const QString& name, int32_t size) {
        file.setFileName(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EIndexFile(name, MsgFmt(MsgId::IndexFileNotWritten, {name}));
        buffer = std::make_unique<TFileStreamBuffer>(size, &file);
    }
    // Errors must surface here, before Commit renames anything: the buffer is emptied into the
    // file first, then the file itself is flushed and checked.
    void finish() {
        buffer->Flush();
        if (!file.flush()) throw EIndexFile(file.fileName(), MsgFmt(MsgId::IndexFileNotWritten, {file.fileName()}));
        file.close();
    }
};

// Writes the lowest byte first whatever the byte order of the machine: 258 becomes the bytes 2, 1,
// 0, 0.
inline void putInt32(TFileStreamBuffer& b, int32_t v) {
    unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    b.Write(bytes, 4);
}

}  // namespace

struct TWordIndexBuilder::Impl {
    TIndexFileNames targets;
    // Declared before the files, so if the builder's constructor fails midway, the files are
    // destroyed and thereby closed before the set removes their temporaries.
    TIndexFileSet set;
    OpenFile wrd, wrdp, wrdi, symp, sympi;
    std::unordered_map<std::string, int32_t> dictionary;
    std::string word;    // bytes of the current word
    std::string lower;   // scratch
    int32_t rows = 0;
    bool finished = false;

    void endWord() {
        // Adjacent separators, such as a comma followed by a blank, end no word between them.
        if (word.empty()) return;
        lower.resize(word.size());
        for (size_t i = 0; i < word.size(); ++i) lower[i] = cp1250::lower(word[i]);
        word.clear();
        // The dictionary size is taken before the insertion, so the first word gets 0 and the next
        // new one 1. A known word keeps its number.
        auto [it, added] = dictionary.try_emplace(lower, static_cast<int32_t>(dictionary.size()));
        if (added) {
            if (it->second >= kMaxIndexWords) {
                throw EIndexFile(targets.WordList, Msg(MsgId::IndexTooManyWords));
            }
            wrd.buffer->WriteString(" ");
            wrd.buffer->WriteString(lower);
            // Must precede the write of the blank: entry n is the offset of the blank in front of
            // word n. With "hlava" and "bolest" as the first two words, the entries are 0 and 6.
            // Folding keeps the length, so the same offset fits both word lists.
            putInt32(*wrdi.buffer, wrdp.buffer->Total());
            wrdp.buffer->WriteString(" ");
            // Folding works in place, so it has to wait until the unfolded form is in the first
            // list.
            FoldDiacritics(lower);
            wrdp.buffer->WriteString(lower);
        }
        // The digits are filled from the last to the first. Number 4000 is 1*3844 + 2*62 + 32 and
        // is stored as "|12W". The limit checked above ensures that three digits suffice.
        char ref[4] = {'|', 0, 0, 0};
        int32_t n = it->second;
        ref[3] = FBase62Digits[n % kBase62];
        n /= kBase62;
        ref[2] = FBase62Digits[n % kBase62];
        n /= kBase62;
        ref[1] = FBase62Digits[n % kBase62];
        symp.buffer->Write(ref, 4);
    }
};

TWordIndexBuilder::TWordIndexBuilder(const TIndexFileNames& names) : d(std::make_unique<Impl>()) {
    d->targets = names;
    d->sympi.open(d->set.Add(names.SymptomsIndex), kTextBufferSize);
    d->symp.open(d->set.Add(names.SymptomsList), kTextBufferSize);
    d->wrdp.open(d->set.Add(names.PlainWordList), kWordBufferSize);
    d->wrdi.open(d->set.Add(names.WordIndex), kWordBufferSize);
    d->wrd.open(d->set.Add(names.WordList), kWordBufferSize);
    d->dictionary.reserve(1 << 16);
}

TWordIndexBuilder::~TWordIndexBuilder() {
    if (!d->finished) {
        // The files are closed first so that Discard can delete them on Windows too.
        for (OpenFile* f : {&d->wrd, &d->wrdp, &d->wrdi, &d->symp, &d->sympi}) f->file.close();
        d->set.Discard();
    }
}

void TWordIndexBuilder::AddRow(int32_t symId, int32_t phraseId, std::string_view text) {
    // Rubric ids address the loader's tables from 1.
    if (symId < 1) throw std::runtime_error("Invalid rubric id " + std::to_string(symId));
    // Each row has a 12-byte record: text offset, rubric id, phrase id. The offset is taken before
    // any of the row's text is written, so it marks where that text starts.
    putInt32(*d->sympi.buffer, d->symp.buffer->Total());
    putInt32(*d->sympi.buffer, symId);
    putInt32(*d->sympi.buffer, phraseId);
    ++d->rows;
    for (char c : text) {
        if (isSeparator(static_cast<unsigned char>(c))) {
            // The word's reference must be written before the punctuation that follows it. As the
            // first row, "Kopf, links" is stored as "|000,|001"; the blank is dropped.
            d->endWord();
            if (c != ' ' && c != '|') d->symp.buffer->Write(&c, 1);
        } else {
            d->word.push_back(c);
        }
    }
    // The last word of a text usually has no separator after it; without this call it would run
    // into the next row.
    d->endWord();
}

void TWordIndexBuilder::Finish() {
    // With the closing blank, the last word also has a blank on both sides, like all words before
    // it.
    d->wrd.buffer->WriteString(" ");
    d->wrdp.buffer->WriteString(" ");
    // All five files are complete and closed before the first rename. The finished flag follows
    // Commit, so a failed Commit still leads to Discard in the destructor.
    for (OpenFile* f : {&d->wrd, &d->wrdp, &d->wrdi, &d->symp, &d->sympi}) f->finish();
    d->set.Commit();
    d->finished = true;
}

int32_t TWordIndexBuilder::WordCount() const { return static_cast<int32_t>(d->dictionary.size()); }
int32_t TWordIndexBuilder::RowCount() const { return d->rows; }

void BuildWordIndexFiles(TDISqlite3UniDirQuery& query, const TRubricSource& source, const TIndexFileNames& names) {
    if (query.Active()) query.Close();
    query.SelectSQL = source.WordIndexSql();
    TWordIndexBuilder builder(names);
    query.Open();
    std::string text;
    while (!query.Eof()) {
        text = query.AsString(2);
        ExpandRubricMarkers(text);
        builder.AddRow(query.AsInteger(0), query.AsInteger(1), text);
        query.Next();
    }
    query.Close();
    builder.Finish();
}

void BuildWordIndexFiles(const std::vector<int32_t>& symIds, const std::vector<std::string>& texts,
                         const TIndexFileNames& names) {
    if (symIds.size() != texts.size()) throw std::invalid_argument("BuildWordIndexFiles: list lengths differ");
    TWordIndexBuilder builder(names);
    for (size_t i = 0; i < symIds.size(); ++i) builder.AddRow(symIds[i], 1, texts[i]);
    builder.Finish();
}

}  // namespace galv
