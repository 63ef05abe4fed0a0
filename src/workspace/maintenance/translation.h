#pragma once
// Tools for the people who prepare translated repertories, over the Slovak repertory's main database
// (Symptoms, SymptomsSVK and the word table Preklad): a first Czech translation written as an SQL
// script, and the English-to-Slovak phrase statistics. Output goes to fixed folders of the program
// folder (made when absent), code page 1250 with CR LF line ends.
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace galv {

class TDISQLite3Database;

// The word table in memory: Slovak words with their Czech word and optional English context.
class TWordTranslator {
public:
    // Texts in code page 1250; they are lower-cased here.
    void AddRow(std::string_view svk, std::string_view cze, std::string_view eng);
    // The Slovak text word by word, the English text choosing between rows of the same word; words
    // not in the table are left out and noted as missing. Throws the two messages of the tool when
    // the table gives no choice for a word.
    std::string TranslateText(std::string_view svk, std::string_view english);
    // Missing words in the order they were first met.
    const std::vector<std::string>& MissingWords() const { return FMissingOrder; }

private:
    void TranslateWord(std::string_view word, const std::string& english, std::string& out);
    void Sort();

    struct TEntry {
        std::string Word;
        int Row;
    };
    std::vector<TEntry> FWords;  // sorted by word, rows of a word in table order
    std::vector<std::string> FSvk, FCze, FEng;
    bool FSorted = true;
    std::unordered_set<std::string> FMissing;
    std::vector<std::string> FMissingOrder;
};

// The phrases of a rubric text: lower-cased, cut at the commas outside parentheses, trimmed; inner
// empty phrases stay, a last empty one is dropped.
std::vector<std::string> SplitTranslationText(std::string_view text);

struct TTranslationFiles {
    QString Script;    // Translation/symptomscz.sql
    QString Missing;   // Temp/missing.txt
    QStringList MissingWords;  // as first met, for the message box
};
// Writes the INSERT script of every phrase of SymptomsSVK and the sorted missing words.
TTranslationFiles TranslateSymptoms(TDISQLite3Database& db, const QString& appFolder);

struct TPhraseFiles {
    QString Single, Multi, Diff;  // Temp8/abs_frags.txt, Temp8/multi_frags.txt, Temp8/diff_frags.txt
};
TPhraseFiles SplitTranslationPhrases(TDISQLite3Database& db, const QString& appFolder);

}  // namespace galv
