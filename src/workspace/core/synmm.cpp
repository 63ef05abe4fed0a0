/*
 * Builds a table of rubrics against chosen remedies and decides which of its rows are visible.
 * GenerateMateriaMedica reads the image record by record, makes a node for a record that holds a
 * chosen remedy, fetches the texts and sorts the nodes. ApplyMMFilters can then run again and
 * again over the same nodes, since it changes nothing but Visible. Its keywords come from
 * ParseMMKeywords, which keeps the case as typed because ContainsKeyword reads capitals as word
 * boundaries.
 */
#include "workspace/core/synmm.h"

#include <algorithm>
#include <numeric>

#include "storage/base/codepage.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/collation.h"

namespace galv {

namespace {

// A word that cannot occur in a rubric text: texts never hold a zero byte.
const std::string kUnmatchable(1, '\0');

// Index of remId among the record's entries, -1 when absent. Entries are meant to ascend by remedy;
// out-of-order entries only make the search miss.
int32_t FindEntry(const TSynMMRecord& rec, int32_t remId) {
    // Binary search; a record without entries starts with hi at -1 and skips the loop.
    int32_t lo = 0, hi = rec.Count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t r = rec.RemId(mid);
        if (r == remId) return mid;
        if (r < remId) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// Keeps the leading digit, so that each column stays one character wide: 35 gives '3'. Grade 0
// gives '0', the same mark as a remedy the rubric does not hold.
char GradeDigit(int32_t grade) {
    while (grade >= 10) grade /= 10;
    return static_cast<char>('0' + grade);
}

// True for capitals and also for characters that upper leaves unchanged, so these anchor a keyword
// too.
bool IsUpperForm(char c) { return cp1250::upper(c) == c; }

// Looks for one keyword in the prepared node text; an anchored keyword at its end makes commas count
// as word ends from then on.
bool ContainsKeyword(std::string& nodeText, const std::string& word) {
    if (word.empty()) return true;
    std::string key;
    key.reserve(word.size() + 2);
    // A capital at either end ties that end to a word boundary: "Head" looks for " head", "heaD"
    // for "head ", and "head" matches inside a word as well.
    if (IsUpperForm(word.front())) key += ' ';
    key += cp1250::toLower(word);
    if (IsUpperForm(word.back())) {
        key += ' ';
        std::replace(nodeText.begin(), nodeText.end(), ',', ' ');
    }
    return nodeText.find(key) != std::string::npos;
}

}  // namespace

int TSynMMList::VisibleCount() const {
    return static_cast<int>(std::count_if(Nodes.begin(), Nodes.end(), [](const TMMNode& n) { return n.Visible; }));
}

void GenerateMateriaMedica(TSynMMList& list, const TSynMMSource& source, const std::vector<int32_t>& chosen,
                           bool same, bool diff, bool unique, const TMMFilterState& state, bool fold,
                           const TMMKeywords& keywords) {
    list.Clear();
    list.Chosen = chosen;
    const size_t columns = chosen.size();
    if (columns == 0) return;

    TSynMMReader reader(source.SynMMImage);
    TSynMMRecord rec;
    while (reader.Next(rec)) {
        TMMNode* node = nullptr;
        for (size_t c = 0; c < columns; ++c) {
            const int32_t i = FindEntry(rec, chosen[c]);
            if (i < 0) continue;
            if (!node) {
                // Happens at most once per record, so the pointer into Nodes is not invalidated by
                // growth while the columns are filled.
                node = &list.Nodes.emplace_back();
                node->SymId = rec.SymId;
                node->Grades.assign(columns, '0');
            }
            node->Grades[c] = GradeDigit(rec.Grade(i));
        }
    }
    for (TMMNode& node : list.Nodes)
        if (source.RubricText) node.Text = source.RubricText(node.SymId);

    // Keywords are switched off for this run, but the minimum grade still counts. When it is
    // skipped, the new nodes keep their default of visible.
    if ((same || diff) && columns > 1)
        ApplyMMFilters(list, source, same, diff, fold, false, unique, state, keywords);

    if (source.Collation && list.Nodes.size() > 1) {
        std::vector<std::string> texts;
        std::vector<int32_t> ids;
        texts.reserve(list.Nodes.size());
        ids.reserve(list.Nodes.size());
        for (const TMMNode& n : list.Nodes) {
            texts.push_back(n.Text);
            ids.push_back(n.SymId);
        }
        // rank[i] is the new position of node i: with ranks 2, 0, 1 the first node moves to the
        // last slot. The ranks must be a permutation, because a repeated one would overwrite a
        // node and leave another slot blank. Visible moves along with its node, so sorting after
        // the filters is fine.
        const std::vector<int32_t> rank = source.Collation->Ranks(texts, ids);
        std::vector<TMMNode> sorted(list.Nodes.size());
        for (size_t i = 0; i < rank.size(); ++i) sorted[static_cast<size_t>(rank[i])] = std::move(list.Nodes[i]);
        list.Nodes = std::move(sorted);
    }
}

int ApplyMMFilters(TSynMMList& list, const TSynMMSource& source, bool same, bool diff, bool fold,
                   bool useKeywords, bool unique, const TMMFilterState& state, const TMMKeywords& keywords) {
    // Diff compares the columns of the list shown, whatever is selected in the remedy list now.
    const bool diffApplies = diff && list.Chosen.size() > 1;
    std::string text;
    int visible = 0;
    for (TMMNode& node : list.Nodes) {
        // Each node starts as visible and the tests can only hide it, so the result does not
        // depend on an earlier run.
        bool show = true;
        if (state.MinGrade > 1) {
            // Digits compare in order as characters, so the largest one is the best grade: "120"
            // gives 2 and is hidden when MinGrade is 3.
            const char best = node.Grades.empty() ? '0' : *std::max_element(node.Grades.begin(), node.Grades.end());
            if (best - '0' < state.MinGrade) show = false;
        }
        // A '0' means that at least one chosen remedy is missing. Same therefore keeps "213" and
        // hides "203", and diff does the opposite.
        const bool hasZero = node.Grades.find('0') != std::string::npos;
        if (same) {
            if (hasZero) show = false;
        } else if (diffApplies) {
            if (!hasZero) show = false;
        } else if (unique) {
            if (GetRemedyCount(source.RemedyCountImage, node.SymId) > state.UniqueLimit) show = false;
        }
        if (show && useKeywords && (!keywords.Words.empty() || !keywords.Excluded.empty())) {
            // The blanks at both ends let an anchored keyword match the first and the last word of
            // the text.
            text.assign(1, ' ');
            text += cp1250::toLower(node.Text);
            text += ' ';
            if (fold) FoldDiacritics(text);
            for (const std::string& w : keywords.Words)
                if (show && !ContainsKeyword(text, w)) show = false;
            for (const std::string& w : keywords.Excluded)
                if (show && ContainsKeyword(text, w)) show = false;
        }
        node.Visible = show;
        visible += show ? 1 : 0;
    }
    return visible;
}

bool ParseMMKeywords(const QString& text, bool fold, TMMKeywords& keywords) {
    keywords.Words.clear();
    keywords.Excluded.clear();
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString part : parts) {
        part = part.trimmed();
        bool excluded = false;
        if (part.startsWith(QLatin1Char('-'))) {
            excluded = true;
            part.remove(0, 1);
        }
        // A lone '-' would otherwise exclude every rubric.
        if (part.isEmpty()) continue;
        std::string word;
        bool inPage = true;
        for (const QChar ch : part) {
            // A zero byte marks a character outside the code page; one of them makes the whole
            // word unmatchable. Among the words it then hides every rubric, among the excluded
            // ones it hides none.
            const unsigned char b = cp1250::fromUnicodeChar(ch.unicode());
            if (b == 0) inPage = false;
            word += static_cast<char>(b);
        }
        if (!inPage) word = kUnmatchable;
        else if (fold) FoldDiacritics(word);
        (excluded ? keywords.Excluded : keywords.Words).push_back(std::move(word));
    }
    return !keywords.Words.empty() || !keywords.Excluded.empty();
}

// The source holds views and pointers, not copies: the images, the index and the collation must
// outlive it.
TSynMMSource MakeSynMMSource(std::string_view synMMImage, std::string_view remedyCountImage,
                             const TRepSearchData* index, bool displayUppercase, const TRubricCollation* collation) {
    TSynMMSource s;
    s.SynMMImage = synMMImage;
    s.RemedyCountImage = remedyCountImage;
    s.Collation = collation;
    if (index)
        s.RubricText = [index, displayUppercase](int32_t symId) { return index->GetRubricText(symId, displayUppercase); };
    return s;
}

}  // namespace galv
