/*
 * Composes the paths of a repertory's index files, loads such a file whole into memory, and
 * replaces files by way of temporaries. A writer asks TIndexFileSet::Add for a temporary name,
 * writes and closes that file, then calls Commit, which renames it over the target. Until Commit
 * has succeeded the set still lists its files, and its destructor removes what is left of them.
 * Failures are raised as EIndexFile carrying the file name.
 */
#include "workspace/repertory/index_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "ground/messages/messages.h"

namespace galv {

EIndexFile::EIndexFile(const QString& fileName, const QString& message)
    : std::runtime_error(message.toUtf8().toStdString()), FFileName(fileName) {}

QString IndexFileName(const QString& folder, const char* kind, int repId) {
    QString f = folder;
    // A separator is added only where one is missing: "C:/rep" with kind "wrd" and number 7 gives
    // "C:/rep/ht_wrd_7.idx". An empty folder gives a relative name rather than one in the root.
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')) && !f.endsWith(QLatin1Char('\\'))) f += QLatin1Char('/');
    return f + QStringLiteral("ht_") + QLatin1String(kind) + QLatin1Char('_') + QString::number(repId) +
           QStringLiteral(".idx");
}

TIndexFileNames MakeIndexFileNames(const QString& folder, int repId) {
    TIndexFileNames n;
    n.WordList = IndexFileName(folder, "wrd", repId);
    n.PlainWordList = IndexFileName(folder, "wrdp", repId);
    n.WordIndex = IndexFileName(folder, "wrdi", repId);
    n.SymptomsList = IndexFileName(folder, "symp", repId);
    n.SymptomsIndex = IndexFileName(folder, "sympi", repId);
    n.RemedyCount = IndexFileName(folder, "rcnt", repId);
    n.NotesIndex = IndexFileName(folder, "notes", repId);
    n.RemCatStats = IndexFileName(folder, "remcats", repId);
    n.SynMM = IndexFileName(folder, "synmm", repId);
    n.SearchOrder = IndexFileName(folder, "order", repId);
    return n;
}

std::string ReadIndexFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EIndexFile(fileName, MsgFmt(MsgId::IndexFileUnreadable, {QDir::toNativeSeparators(fileName)}));
    const qint64 size = f.size();
    // The index formats address bytes with signed 32-bit offsets.
    if (size < 0 || size > INT32_MAX)
        throw EIndexFile(fileName, MsgFmt(MsgId::RepertoryFileDamaged, {QDir::toNativeSeparators(fileName)}));
    std::string bytes;
    bytes.resize(static_cast<size_t>(size));
    qint64 done = 0;
    // One read may deliver fewer bytes than asked for, so it is repeated. A read that gives
    // nothing ends the loop, and the size check below then rejects the partial content.
    while (done < size) {
        qint64 n = f.read(bytes.data() + done, size - done);
        if (n <= 0) break;
        done += n;
    }
    if (done != size)
        throw EIndexFile(fileName, MsgFmt(MsgId::IndexFileUnreadable, {QDir::toNativeSeparators(fileName)}));
    return bytes;
}

namespace {
std::filesystem::path fsPath(const QString& name) { return std::filesystem::path(QFile::encodeName(name).toStdString()); }
}  // namespace

TIndexFileSet::~TIndexFileSet() { Discard(); }

QString TIndexFileSet::Add(const QString& target) {
    // The temporary lies in the target's own folder, so the rename stays within one file system.
    // Nothing is created here.
    QString tmp = target + QStringLiteral(".new");
    FFiles.emplace_back(tmp, target);
    return tmp;
}

void TIndexFileSet::Commit() {
    for (const auto& [tmp, target] : FFiles) {
        std::error_code ec;
        // rename() replaces the target in one step, so readers see either the old or the new file.
        std::filesystem::rename(fsPath(tmp), fsPath(target), ec);
        if (ec)
            throw EIndexFile(target, MsgFmt(MsgId::IndexFileNotWritten, {QDir::toNativeSeparators(target)}));
    }
    // Reached only when every rename succeeded. After a failure the list stays filled, so the
    // destructor can still remove the remaining temporaries.
    FFiles.clear();
}

void TIndexFileSet::Discard() {
    for (const auto& f : FFiles) QFile::remove(f.first);
    FFiles.clear();
}

void SaveIndexFile(const QString& fileName, const std::string& bytes) {
    TIndexFileSet set;
    QString tmp = set.Add(fileName);
    // Declared after the set, so when an exception unwinds, this file is closed before the set
    // removes it.
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) || !f.flush())
        throw EIndexFile(fileName, MsgFmt(MsgId::IndexFileNotWritten, {QDir::toNativeSeparators(fileName)}));
    // The file must be closed before Commit, as Windows refuses to rename one held open like this.
    f.close();
    set.Commit();
}

}  // namespace galv

#include "workspace/types/repinfo.h"

namespace galv {

// SearchOrder stays empty when the main database has no file name, and RebuildRepertoryIndexes
// then skips that file.
TIndexFileNames IndexFileNamesOf(const TRepGeneralInfoData& r) {
    TIndexFileNames n;
    n.WordList = r.WordListFileName;
    n.PlainWordList = r.PlainWordListFileName;
    n.WordIndex = r.WordIndexFileName;
    n.SymptomsList = r.SymptomsListFileName;
    n.SymptomsIndex = r.SymptomsIndexFileName;
    n.RemedyCount = r.RemedyCountIndexFileName;
    n.NotesIndex = r.NotesIndexFileName;
    n.RemCatStats = r.RemCatStatsFileName;
    n.SynMM = r.SynMMFileName;
    // Not one of the described files: optional, beside the others.
    if (!r.MainDatabaseFileName.isEmpty()) n.SearchOrder = r.IndexFileName("order");
    return n;
}

}  // namespace galv
