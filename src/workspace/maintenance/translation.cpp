/*
 * Produces the translators' text files from the repertory's main database. TranslateSymptoms loads
 * the word table into a TWordTranslator, streams one INSERT per joined phrase to the script and
 * then saves the words the table lacked. SplitTranslationPhrases pairs English and Slovak phrases
 * by position, gathers everything in memory and writes its three files only when the query is
 * done. Both order their output by the same rubric collation, and a file that cannot be opened or
 * fully saved through saveText raises an exception.
 */
#include "workspace/maintenance/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <stdexcept>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/db/sqlitedb.h"
#include "storage/util/filebuffer.h"
#include "workspace/search/collation.h"

namespace galv {

namespace {

constexpr const char* kCrLf = "\r\n";

// The result of mkpath is not looked at; a folder that could not be made shows up as the error of
// opening the file in it.
QString outputFile(const QString& appFolder, const QString& folder, const QString& name) {
    // The tools' fixed output folders live in the program folder; made when absent.
    QDir().mkpath(appFolder + QLatin1Char('/') + folder);
    return appFolder + QLatin1Char('/') + folder + QLatin1Char('/') + name;
}

// Replaces an existing file. The bytes go out unchanged because the file is not opened in text
// mode, and a short write counts as a failure just like a failed open.
void saveText(const QString& fileName, const std::string& text) {
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        throw std::runtime_error(MsgFmt(MsgId::IndexFileNotWritten, {QDir::toNativeSeparators(fileName)}).toStdString());
}

// Keeps only a pointer, so the collation must outlive every sort or map that uses it. In a map,
// texts that the collation finds equal share one key.
struct TCollated {
    const TRubricCollation* Collation;
    bool operator()(const std::string& a, const std::string& b) const { return Collation->Compare(a, b) < 0; }
};

}  // namespace

TTranslationFiles TranslateSymptoms(TDISQLite3Database& db, const QString& appFolder) {
    TTranslationFiles files;
    files.Script = outputFile(appFolder, QStringLiteral("Translation"), QStringLiteral("symptomscz.sql"));
    files.Missing = outputFile(appFolder, QStringLiteral("Temp"), QStringLiteral("missing.txt"));

    QFile script(files.Script);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(MsgFmt(MsgId::IndexFileNotWritten, {QDir::toNativeSeparators(files.Script)}).toStdString());
    // Declared after the file it writes to, so it is destroyed first. It must also be flushed
    // before script is closed, or buffered lines would be lost.
    TFileStreamBuffer out(2000000, &script);

    TWordTranslator translator;
    TDISqlite3UniDirQuery q(&db);
    q.Open("SELECT WordSVK,WordCZE, WordENG FROM Preklad");
    // The whole table is loaded before the first translation, in the order the query returns it;
    // that order decides between several fitting rows of one word.
    for (; !q.Eof(); q.Next()) translator.AddRow(q.AsString(0), q.AsString(1), q.AsString(2));
    q.Close();

    try {
        q.Open("SELECT SymptomsSVK.SymId, SymptomsSVK.PhraseId, SymptomsSVK.SymName, Symptoms.SymName FROM (Symptoms "
               "INNER JOIN SymptomsSVK ON Symptoms.SymId=SymptomsSVK.SymId)");
        for (; !q.Eof(); q.Next()) {
            std::string line = "INSERT INTO TmpSymptoms VALUES (" + std::to_string(q.AsInt64(0)) + "," +
                               std::to_string(q.AsInt64(1)) + ",'";
            // Column 2 is the Slovak text to translate, column 3 the English one that gives the
            // context. An apostrophe is doubled to stay inside the SQL literal: d'or becomes
            // d''or.
            for (char c : translator.TranslateText(q.AsString(2), q.AsString(3))) {
                line.push_back(c);
                if (c == '\'') line.push_back('\'');
            }
            line += "')";
            line += kCrLf;
            // GO stands on a line of its own after each INSERT, so every statement is a batch by
            // itself.
            line += "GO";
            line += kCrLf;
            out.WriteString(line);
        }
    } catch (...) {
        // The script stays as far as it was written.
        out.Flush();
        // The missing words are not saved on this path; their file keeps whatever it held before.
        script.close();
        throw;
    }
    out.Flush();
    script.close();

    // A copy is sorted for the file, because MissingWords below needs the order in which the words
    // were met.
    std::vector<std::string> missing = translator.MissingWords();
    const TRubricCollation collation(QLocale::c(), true);
    std::sort(missing.begin(), missing.end(), TCollated{&collation});
    std::string text;
    for (const std::string& w : missing) text += w + kCrLf;
    saveText(files.Missing, text);
    for (const std::string& w : translator.MissingWords()) files.MissingWords << cp1250::toUnicode(w);
    return files;
}

TPhraseFiles SplitTranslationPhrases(TDISQLite3Database& db, const QString& appFolder) {
    const TRubricCollation collation(QLocale::c(), true);
    // English phrase, then Slovak phrase, then how often the two stood at the same position.
    std::map<std::string, std::map<std::string, int, TCollated>, TCollated> stats(TCollated{&collation});
    std::string diff;
    std::vector<std::string> prevEng, prevSvk;
    std::string prevSvkText;
    bool first = true;

    TDISqlite3UniDirQuery q(&db);
    // The order matters: each row is compared only with the one before it, and sorting brings
    // texts with the same leading phrases together.
    q.Open("SELECT Symptoms.SymName, SymptomsSVK.SymName FROM (SymptomsSVK INNER JOIN Symptoms ON "
           "SymptomsSVK.SymId=Symptoms.SymId) WHERE PhraseId=1 ORDER BY Symptoms.SymName");
    for (; !q.Eof(); q.Next()) {
        const std::string engText = q.AsString(0), svkText = q.AsString(1);
        std::vector<std::string> eng = SplitTranslationText(engText), svk = SplitTranslationText(svkText);
        // Positions can be paired only when both texts have the same number of phrases; other rows
        // add nothing to the statistics.
        if (eng.size() == svk.size())
            for (size_t i = 0; i < eng.size(); ++i) {
                // The inner map must be given its comparator here; one made by operator[] would
                // hold a null collation pointer.
                auto it = stats.try_emplace(eng[i], TCollated{&collation}).first;
                ++it->second[svk[i]];
            }
        if (!first) {
            // k counts the leading English phrases shared with the previous row. For "head, pain,
            // morning" and "head, pain, night" it is 2, and the Slovak phrases at positions 0 and
            // 1 are then expected to agree.
            size_t k = 0;
            while (k < eng.size() && k < prevEng.size() && eng[k] == prevEng[k]) ++k;
            bool differs = false;
            for (size_t i = 0; i < k && i < svk.size() && i < prevSvk.size(); ++i)
                if (svk[i] != prevSvk[i]) differs = true;
            if (differs) {
                std::string shared;
                for (size_t i = 0; i < k; ++i) shared += (i ? ", " : "") + eng[i];
                // One record holds a line of dashes, the shared English phrases and both full
                // Slovak texts, the previous one first.
                diff += std::string(48, '-') + kCrLf + shared + kCrLf + prevSvkText + kCrLf + svkText + kCrLf;
            }
        }
        first = false;
        // The current row becomes the previous one whether or not it differed; eng and svk are
        // moved from, so this has to stay after their last use.
        prevEng = std::move(eng);
        prevSvk = std::move(svk);
        prevSvkText = svkText;
    }
    q.Close();

    std::string single, multi;
    for (const auto& [english, slovak] : stats) {
        // An inner map is never empty, since its entry is made together with the first count. One
        // Slovak phrase goes to the single list without a count, several go to the other list with
        // theirs.
        if (slovak.size() == 1) {
            single += english + " = " + slovak.begin()->first + kCrLf;
        } else {
            for (const auto& [phrase, count] : slovak)
                multi += english + " = " + phrase + " (" + std::to_string(count) + ")" + kCrLf;
        }
    }
    TPhraseFiles files;
    files.Single = outputFile(appFolder, QStringLiteral("Temp8"), QStringLiteral("abs_frags.txt"));
    files.Multi = outputFile(appFolder, QStringLiteral("Temp8"), QStringLiteral("multi_frags.txt"));
    files.Diff = outputFile(appFolder, QStringLiteral("Temp8"), QStringLiteral("diff_frags.txt"));
    saveText(files.Single, single);
    saveText(files.Multi, multi);
    saveText(files.Diff, diff);
    return files;
}

}  // namespace galv
