/*
 * Runs a query against one pack's word index and builds both the result list and the hit
 * containers behind it. Search takes out bracketed remedy names, splits the rest at '+', and for
 * each alternative SearchWords turns query words into numbered index words, SearchWord merges
 * their postings into a container, and FilterHits adds the qualifying texts to the list. The
 * pack's options are shared state: SearchWords may switch off a place rule for a one-word
 * alternative, and the merge and filter must run before it is restored. Tags number the query
 * words from 0 in the order they are walked, and the merge depends on that order. The remedy and
 * exact phrase filters come last and trim list and containers alike.
 */
#include "materia_medica/engine/mmsearch.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "ground/messages/messages.h"
#include "materia_medica/engine/mmcollation.h"
#include "storage/base/codepage.h"
#include "workspace/search/query.h"

namespace galv::mm {

namespace {

// A character is small only if upper-casing changes it, so digits and punctuation count as
// capitals: a query word "12" gets class 0 and must match a whole index word.
bool IsSmall(char c) { return cp1250::upper(c) != c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (cp1250::lower(a[i]) != cp1250::lower(b[i])) return false;
    return true;
}

std::string Trimmed(std::string_view s) { return TrimQuery(s); }

// The index list the query is compared with: the words with diacritics only when they are used.
const std::vector<TWords>& ActiveWords(const TDatabase& db) {
    // Both lists are read with the same word numbers. UpdateDiacriticsAvailable allows the
    // diacritics list only when it is as long as the folded one.
    const TMMSearchOptions& o = db.Options();
    return o.DiacriticsAvailable && o.UseDiacritics ? db.WordsDC() : db.Words();
}

std::string DisplayText(const TDatabase& db, size_t i) {
    const TMMSearchOptions& o = db.Options();
    // With folded matching, the word is still shown in its spelling with diacritics, taken from
    // the same position in the other list.
    if (o.DiacriticsAvailable && !o.UseDiacritics && i < db.WordsDC().size()) return db.WordsDC()[i].Word;
    return ActiveWords(db)[i].Word;
}

// A word in the case form of a query word's class.
std::string InCaseForm(const std::string& w, int caseClass) {
    std::string s = cp1250::toLower(w);
    if (s.empty()) return s;
    switch (caseClass) {
        case 0: return cp1250::toUpper(s);
        case 1: s[0] = cp1250::upper(s[0]); return s;
        case 2: s.back() = cp1250::upper(s.back()); return s;
        // Class 3 gives the word back as it came in, not the lower-case copy.
        default: return w;
    }
}

// Resolves a bracketed remedy name in this pack: by abbreviation, by name, else by the abbreviation
// picked for it earlier in this search or now. named: the name stands for a remedy (in some pack).
int ResolveRemedy(TDatabase& db, TMMSearchState& state, const std::string& name, bool& named) {
    // A hit in this pack wins over an earlier pick. Its abbreviation is remembered under the typed
    // name, so that a later pack of the same search can resolve the name without asking.
    int id = db.FindRemedyByAbbrev(name);
    if (id < 0) id = db.FindRemedyByName(name);
    auto it = state.PickedRemedies.find(name);
    if (id >= 0) {
        if (it == state.PickedRemedies.end()) state.PickedRemedies[name] = db.GetRemedyAbbrev(id);
        named = true;
        return id;
    }
    if (it == state.PickedRemedies.end()) {
        // An empty answer is stored too, so the host is asked at most once for a name until the
        // picks are cleared.
        const std::string picked = state.Host ? state.Host->PickRemedy(name) : std::string();
        it = state.PickedRemedies.emplace(name, picked).first;
    }
    if (it->second.empty()) return -1;
    // Set even if this pack turns out not to have the remedy. The caller then filters with a list
    // lacking it, instead of treating the query as unrestricted.
    named = true;
    return db.GetRemedyId(it->second);
}

}  // namespace

// The typed capitals choose how a word is matched: "ARS" gives 0 (whole word), "Ars" 1
// (beginning), "arS" 2 (end), "ars" 3 (anywhere). The tests run in that order, so "ArS" is class
// 1. An empty word gives 3.
int CaseClassOf(std::string_view w) {
    if (w.empty()) return 3;
    const bool anySmall = std::any_of(w.begin(), w.end(), IsSmall);
    if (!anySmall) return 0;
    if (!IsSmall(w.front())) return 1;
    if (!IsSmall(w.back())) return 2;
    return 3;
}

// Appends to the list without clearing it. The return value is the number of included words, or 0
// when the caller did not ask for it.
int ParseQuery(std::string_view text, std::vector<TWordTypes>& list, bool countIncluded) {
    int included = 0;
    for (const std::string& raw : SplitText(text, ' ')) {
        // The length is taken with the minus sign: "ab" is dropped, while "-ab" stays as the
        // excluded word "ab". It also guarantees that the word is not empty after the sign is
        // removed.
        if (raw.size() < 3) continue;
        TWordTypes w;
        std::string_view typed = raw;
        if (typed.front() == '-') {
            w.Excluded = true;
            typed.remove_prefix(1);
        }
        // The class must be read before the next step lowers the word, which loses the capitals.
        w.CaseClass = CaseClassOf(typed);
        w.Word = cp1250::toLower(typed);
        if (!w.Excluded) ++included;
        list.push_back(std::move(w));
    }
    return countIncluded ? included : 0;
}

// Shortest first; words of equal length keep their typed order. SearchWords walks the result
// backwards and so starts with the longest word.
void SortQueryWords(std::vector<TWordTypes>& words) {
    std::stable_sort(words.begin(), words.end(),
                     [](const TWordTypes& a, const TWordTypes& b) { return a.Word.size() < b.Word.size(); });
}

// The comparison is byte by byte and the query word is already in lower case, so no case folding
// happens here.
bool WordMatches(std::string_view indexWord, const TWordTypes& word) {
    const std::string_view q = word.Word;
    switch (word.CaseClass) {
        case 0: return indexWord == q;
        // An index word shorter than the query word gives a shorter piece and so does not match.
        case 1: return indexWord.substr(0, q.size()) == q;
        case 2: {
            // The first occurrence must end where the index word ends.
            const size_t p = indexWord.find(q);
            // For "ana" in "banana" the first occurrence starts at 1 and ends at 4, not at 6, so
            // the word does not match.
            return p != std::string_view::npos && p + q.size() == indexWord.size();
        }
        default: return indexWord.find(q) != std::string_view::npos;
    }
}

// Looks for one typing slip between the query word and an index word and adds the corrected
// spellings to the candidates. It works on the part of the index word that the case class
// compares, and returns whether it added anything. Candidates may repeat; the caller removes
// duplicates.
bool CompareWords(std::string_view indexWord, std::string_view queryWord, std::vector<std::string>& candidates,
                  int caseClass) {
    std::string form;
    switch (caseClass) {
        case 0: form = indexWord; break;
        case 1: form = indexWord.substr(0, std::min(indexWord.size(), queryWord.size())); break;
        // The ending to compare is as long as the query word; a shorter index word is taken whole.
        case 2:
            form = indexWord.size() > queryWord.size() ? indexWord.substr(indexWord.size() - queryWord.size())
                                                        : std::string(indexWord);
            break;
        // A word that may match anywhere has no fixed part to compare with, so it gets no
        // suggestions.
        default: return false;
    }
    const std::string q(queryWord);
    const long long diff = static_cast<long long>(form.size()) - static_cast<long long>(q.size());
    if (diff > 1 || diff < -1) return false;
    // Three copies of the query word are repaired side by side in one pass: one drops letters that
    // do not fit, one inserts the index word's letter, one overwrites. The counters tell
    // afterwards which repair needed a single step.
    std::string del = q, ins = q, rep = q;
    int mismatches = 0, deletions = 0, insertions = 0, replacements = 0;
    size_t firstMis = 0, secondMis = 0;
    const size_t m = std::min(form.size(), q.size());
    for (size_t i = 0; i < m; ++i) {
        if (cp1250::lower(q[i]) != cp1250::lower(form[i])) {
            ++mismatches;
            if (mismatches == 1) firstMis = i;
            else if (mismatches == 2) secondMis = i;
        }
        // For "arrsen" against "arsen" the copy differs at 2, loses its second "r" and fits from
        // there on: one deletion. The length checks are needed because the copy shrinks during the
        // pass.
        if (i < del.size() && cp1250::lower(del[i]) != cp1250::lower(form[i])) {
            del.erase(i, 1);
            ++deletions;
        }
        // For "arsn" against "arsen" the "e" is inserted at 3, which gives "arsen" after one
        // insertion.
        if (i < ins.size() && cp1250::lower(ins[i]) != cp1250::lower(form[i])) {
            ins.insert(ins.begin() + static_cast<std::ptrdiff_t>(i), form[i]);
            ++insertions;
        }
        if (cp1250::lower(rep[i]) != cp1250::lower(form[i])) {
            rep[i] = form[i];
            ++replacements;
        }
    }
    const size_t before = candidates.size();
    // No difference over the shared length means that at most the last letter is missing or extra:
    // "arse" against "arsen" offers "arsen".
    if (mismatches == 0) candidates.push_back(form);
    if (replacements == 1 && EqualNoCase(rep, form)) candidates.push_back(rep);
    // Two neighbouring letters changed over: "asren" differs from "arsen" at 1 and 2 only, and
    // swapping them gives the index word.
    if (mismatches == 2 && secondMis == firstMis + 1 && q.size() == form.size()) {
        std::string swapped = q;
        std::swap(swapped[firstMis], swapped[secondMis]);
        if (EqualNoCase(swapped, form)) candidates.push_back(swapped);
    }
    // A beginning only has to be a prefix of what it is compared with. For "Arrs" and "arsen" the
    // compared part is "arse"; dropping one "r" leaves "ars", which is a prefix and becomes a
    // candidate.
    if (caseClass == 1) {
        if ((deletions == 1 || deletions == 2) && del.size() <= form.size() && EqualNoCase(form.substr(0, del.size()), del))
            candidates.push_back(del);
    } else if (deletions == 1 && EqualNoCase(del, form)) {
        candidates.push_back(del);
    }
    if (caseClass == 1) {
        // The compared part was cut to the query word's length, so the copy with an inserted
        // letter is longer than it and is checked against the whole index word.
        if (insertions == 1 && EqualNoCase(ins, indexWord)) candidates.push_back(ins);
    } else if (caseClass == 2) {
        if (mismatches == 0 && EqualNoCase(std::string_view(ins).substr(0, form.size()), form)) candidates.push_back(ins);
    } else if (insertions == 1 && EqualNoCase(ins, form)) {
        candidates.push_back(ins);
    }
    return candidates.size() > before;
}

// Mode 1 appends the index words that match, under the given tag; any other mode leaves the
// matches alone and collects spelling suggestions. Returns whether this call added something.
bool MatchQueryWord(TDatabase& db, TMMSearchState& state, int mode, const TWordTypes& word,
                    std::vector<std::string>& suggestions, bool firstWord, std::vector<TSearchWords>& matched, int tag) {
    // Excluded words have their own pass in SearchWords, after the included ones.
    if (word.Excluded) return false;
    const std::vector<TWords>& words = ActiveWords(db);
    const TMMSearchOptions& o = db.Options();
    bool any = false;
    auto matchOne = [&](const TWordTypes& w) {
        for (size_t i = 0; i < words.size(); ++i) {
            if (!WordMatches(words[i].Word, w)) continue;
            // The position in the active list goes along as the word's number, because SearchWord
            // fetches the postings by it. The text is for display and for comparing matches.
            matched.push_back({DisplayText(db, i), tag, static_cast<int>(i), word.Excluded});
            any = true;
        }
    };
    if (mode == 1) {
        matchOne(word);
        if (o.UseSynonyms && !o.ExactMatch && state.QueryData) {
            TQueryData& qd = *state.QueryData;
            // Done once for an alternative, on the first word walked. SearchWords has filled the
            // query word lists by then.
            if (firstWord) CollectQuerySynonyms(qd);
            std::vector<std::string> synonyms;
            GetWordSynonyms(qd, word.Word, o.QueryFolded, false, firstWord, qd.QuerySynonymGroups, synonyms);
            qd.SynonymOutput = synonyms;
            for (std::string s : synonyms) {
                if (o.QueryFolded) StripDiacritics(s);  // the words compared with are folded too
                std::vector<TWordTypes> parts;
                // A synonym goes through the same parser, so its parts under three characters drop
                // out and its capitals set the matching class. A synonym of several words matches
                // by each part separately.
                ParseQuery(s, parts, false);
                for (const TWordTypes& p : parts) {
                    // Synonyms carry the tag of the query word they stand for. A text with both
                    // therefore counts one word, not two.
                    if (!p.Excluded) matchOne(p);
                }
            }
        }
        return any;
    }
    const size_t n = word.Word.size();
    std::vector<std::string> candidates;
    for (const TWords& iw : words) {
        const size_t len = iw.Word.size();
        // Only words within one letter of the query word's length are tried. The first test is
        // written as a sum because the sizes are unsigned and a difference could wrap.
        if (len + 1 < n || len > n + 1) continue;
        candidates.clear();
        CompareWords(iw.Word, word.Word, candidates, word.CaseClass);
        for (std::string& c : candidates) {
            // A suggestion must keep the typed first letter, so a slip in that letter is not
            // corrected.
            if (c.empty() || c[0] != word.Word[0]) continue;
            if (std::find(suggestions.begin(), suggestions.end(), c) != suggestions.end()) continue;
            suggestions.push_back(std::move(c));
            any = true;
        }
    }
    return any;
}

// Finds the index words of one alternative and returns how many included words it has, whether or
// not they were found; the filters need that full count. Sets restore to tell the caller which
// place rule was switched off.
int SearchWords(TDatabase& db, TMMSearchState& state, const std::string& alternative,
                std::vector<TSearchWords>& matched, int& restore) {
    TMMSearchOptions& o = db.Options();
    const std::vector<TWords>& active = ActiveWords(db);
    std::vector<TWordTypes> parsed;
    const int included = ParseQuery(alternative, parsed, true);
    if (o.UseSynonyms && !o.ExactMatch && state.QueryData) {
        state.QueryData->VariantWords.clear();
        state.QueryData->QueryWords.clear();
        state.QueryData->ExcludedWords.clear();
        for (const TWordTypes& w : parsed) (w.Excluded ? state.QueryData->ExcludedWords : state.QueryData->QueryWords).push_back(w.Word);
    }
    SortQueryWords(parsed);
    // Excluded words go to the front and the walk runs from the back. For "-opium ars headache"
    // the order is opium, ars, headache, with tags 2, 1 and 0. Included words thus hold the lowest
    // tags without gaps, and the longest has tag 0.
    std::vector<TWordTypes> words;
    for (const TWordTypes& w : parsed)
        if (w.Excluded) words.push_back(w);
    for (const TWordTypes& w : parsed)
        if (!w.Excluded) words.push_back(w);

    const int n = static_cast<int>(words.size());
    bool firstWalked = true;
    for (int d = n - 1; d >= 0; --d) {
        TWordTypes& w = words[static_cast<size_t>(d)];
        if (w.Excluded) continue;
        const int tag = n - d - 1;
        std::vector<std::string> none;
        bool found = MatchQueryWord(db, state, 1, w, none, firstWalked, matched, tag);
        firstWalked = false;
        if (found) continue;
        std::vector<std::string> suggestions;
        // Only a word without a direct match gets here. The suggestions are collected first and a
        // chosen one is searched for afterwards.
        MatchQueryWord(db, state, 0, w, suggestions, false, matched, tag);
        TMMCollation().SortUnique(suggestions);
        std::string chosen;
        // With a user pack registered, or without a host, nobody is asked and the word stays
        // unfound.
        if (!suggestions.empty() && !state.UserPackRegistered && state.Host &&
            state.Host->ChooseSuggestion(w.Word, suggestions, chosen) && !chosen.empty()) {
            const std::string shown = InCaseForm(chosen, w.CaseClass);
            state.Host->ReplaceInQuery(InCaseForm(w.Word, w.CaseClass), shown);
            // The chosen word replaces the typed one but keeps its case class, so it is matched in
            // the same way.
            w.Word = cp1250::toLower(chosen);
            found = MatchQueryWord(db, state, 1, w, none, false, matched, tag);
        }
        // Under all words one missing word already rules out every text, so the shorter words need
        // no search. The returned count still includes them, and no hit can reach it.
        if (!found && o.MatchAllWords) break;
    }
    // This is an excluded word if the alternative has one, otherwise its shortest included word.
    if (state.Host) state.Host->SetFirstQueryWord(words.empty() ? std::string() : words.front().Word);

    restore = 0;
    // One word always shares a place with itself, so the rule is lifted and the plain tag count
    // applies. Excluded words count in n: "ars -opium" keeps the rule, because the exclusion then
    // works by place.
    if (n == 1 && o.SameParagraph) {
        o.SameParagraph = false;
        restore = 1;
    } else if (n == 1 && o.SameSentence) {
        o.SameSentence = false;
        restore = 2;
    }

    // Must follow the included words, since it looks for index words they have already matched.
    for (int d = n - 1; d >= 0; --d) {
        const TWordTypes& w = words[static_cast<size_t>(d)];
        if (!w.Excluded) continue;
        const int tag = n - d - 1;
        for (size_t i = 0; i < active.size(); ++i) {
            if (!WordMatches(active[i].Word, w)) continue;
            const std::string text = DisplayText(db, i);
            auto it = std::find_if(matched.begin(), matched.end(), [&](const TSearchWords& m) { return m.Text == text; });
            // The exclusion wins over the inclusion: for "ars -arsen" the index word "arsenicum"
            // is matched by both and its entry turns into an excluded one, keeping its old tag.
            if (it != matched.end()) it->Excluded = true;
            else matched.push_back({text, tag, static_cast<int>(i), true});
        }
    }
    return included;
}

namespace {

// One pass of the postings into a container, with the hits found by (remedy, source) and, under the
// paragraph or sentence rule, the occurrences by position in a sorted index per hit.
class TPostingMerger {
public:
    // The options are read once, here, so they must already be in the state SearchWords left them
    // in. Hits already in the container are indexed too, which lets a merge add to them.
    TPostingMerger(const TMMSearchOptions& o, int packIndex, TSearchResultContainer& c)
        : FP(o.SameParagraph || o.SameSentence), FA(o.MatchAllWords), FSentence(o.SameSentence),
          FPack(packIndex), FC(c) {
        for (size_t i = 0; i < c.Hits.size(); ++i) {
            FHits.emplace(Key(c.Hits[i].RemedyId, c.Hits[i].SourceId), i);
            IndexOccurrences(i);
        }
    }

    // Takes one posting block, which covers one text, for the query word with tag t; x means
    // excluded. Blocks must come in the order of the matched words, with tag 0 first. Without a
    // place rule an excluded word removes the text; with one it only marks the places.
    void Merge(const TPostingBlock& b, bool first, int t, bool x) {
        const uint32_t key = Key(b.RemedyId, b.SourceId);
        TSearchHit* hit = nullptr;
        size_t hi = 0;
        auto it = FHits.find(key);
        if (!FC.Hits.empty()) {
            if (it != FHits.end()) {
                hi = it->second;
                hit = &FC.Hits[hi];
                if (FA) {
                    const bool has = hit->Tags.IndexOf(t) >= 0;
                    if (has && first && x) hit->Eliminated = true;
                    if (!has && !(x || first || FP)) hit->Tags.Add(t);
                }
            } else if (!FA || t == 0) {
                hit = Append(b, t, hi);
                // The hit is kept as eliminated rather than left out, so that later words find it
                // and cannot bring the text back.
                if (x && !FP) hit->Eliminated = true;
            }
        } else {
            hit = Append(b, t, hi);
        }
        if (!FP && x && hit) hit->Eliminated = true;
        if (!FP && hit && !hit->Eliminated && !x) {
            // Without a place rule each paragraph is recorded with a word count of 1;
            // qualification then rests on the tags.
            for (uint16_t p : b.Paragraphs) hit->Occurrences.push_back({p, 1, t, false});
            if (hit->Tags.IndexOf(t) < 0) hit->Tags.Add(t);
        }
        if (FA && FP && hit && !hit->Eliminated) {
            const std::vector<uint16_t>& list = FSentence ? b.Sentences : b.Paragraphs;
            // A later word only raises the count of places the hit already has. With tag 0 in
            // paragraphs 3 and 7 and tag 1 in 7 and 9, paragraph 7 reaches 2, 3 stays at 1 and 9
            // is not added.
            if (!hit->Occurrences.empty() && t != 0) {
                const auto& index = FPos[hi];
                for (uint16_t p : list) {
                    // The pair with 0 sorts before any other entry of the same position, so the
                    // search lands on the first one.
                    auto k = std::lower_bound(index.begin(), index.end(), std::pair<int32_t, uint32_t>(p, 0));
                    for (; k != index.end() && k->first == p; ++k) {
                        TOccurrence& occ = hit->Occurrences[k->second];
                        // Several index words can share a tag, as forms or synonyms of one query
                        // word. The last tag makes sure that such a word counts once for a place.
                        if (occ.LastTag != t && !x) {
                            ++occ.WordCount;
                            occ.LastTag = t;
                        }
                        if (x) occ.ExcludedWord = true;
                    }
                }
            } else if (!hit->Occurrences.empty()) {
                // Another index word for tag 0 adds the places it alone has and leaves the known
                // ones as they are.
                for (uint16_t p : list) {
                    const auto& index = FPos[hi];
                    auto k = std::lower_bound(index.begin(), index.end(), std::pair<int32_t, uint32_t>(p, 0));
                    if (k == index.end() || k->first != p) AddOccurrence(hi, *hit, p, t, x);
                }
            } else {
                for (uint16_t p : list) AddOccurrence(hi, *hit, p, t, x);
            }
        }
    }

private:
    // The remedy takes the upper bits and the source the lowest 8: remedy 5 with source 3 gives
    // 1283.
    static uint32_t Key(uint16_t r, uint8_t s) { return (static_cast<uint32_t>(r) << 8) | s; }
    // The returned pointer is good only until the next hit is appended, since the vector may move.
    // The map therefore holds positions instead of pointers.
    TSearchHit* Append(const TPostingBlock& b, int t, size_t& index) {
        TSearchHit h;
        h.RemedyId = b.RemedyId;
        h.SourceId = b.SourceId;
        h.PackIndex = FPack;
        h.Tags.Add(t);
        index = FC.Hits.size();
        FC.Hits.push_back(std::move(h));
        FHits.emplace(Key(b.RemedyId, b.SourceId), index);
        // Keeps the position index in step with the hits: entry n belongs to hit n.
        if (FP) FPos.emplace_back();
        return &FC.Hits.back();
    }
    // The hit's (position, occurrence) index stays sorted; positions mostly arrive in order.
    void AddOccurrence(size_t hi, TSearchHit& hit, int p, int t, bool x) {
        // The occurrence number is taken before the push and makes each pair distinct.
        const std::pair<int32_t, uint32_t> e(p, static_cast<uint32_t>(hit.Occurrences.size()));
        hit.Occurrences.push_back({p, 1, t, x});
        auto& index = FPos[hi];
        // A position in order goes to the end; the rare late one is inserted, because the binary
        // searches in Merge need a sorted index.
        if (index.empty() || index.back() < e) index.push_back(e);
        else index.insert(std::upper_bound(index.begin(), index.end(), e), e);
    }
    void IndexOccurrences(size_t hi) {
        if (!FP) return;
        FPos.resize(FC.Hits.size());
        const auto& occ = FC.Hits[hi].Occurrences;
        for (size_t k = 0; k < occ.size(); ++k) FPos[hi].emplace_back(occ[k].Position, static_cast<uint32_t>(k));
        std::sort(FPos[hi].begin(), FPos[hi].end());
    }

    bool FP, FA, FSentence;
    int FPack;
    TSearchResultContainer& FC;
    std::unordered_map<uint32_t, size_t> FHits;
    std::vector<std::vector<std::pair<int32_t, uint32_t>>> FPos;  // per hit, under the paragraph or sentence rule
};

}  // namespace

void SearchWord(TDatabase& db, const std::vector<TSearchWords>& matched, int packIndex, TSearchResultContainer& container) {
    // At most one hit per text: reserving spares the regrowth copies of every hit's tag list.
    if (container.Hits.empty()) container.Hits.reserve(db.TextIndex().size());
    TPostingMerger merger(db.Options(), packIndex, container);
    for (const TSearchWords& m : matched) {
        if (m.Text.empty()) continue;
        db.ForEachBlock(m.Number, [&](const TPostingBlock& b, bool first) { merger.Merge(b, first, m.Tag, m.Excluded); });
    }
}

// Adds the qualifying texts of this pack to the list, one entry per remedy with its sources. With
// apply set, the place rule also marks failing hits as eliminated in the container, so they stay
// out later.
void FilterHits(TDatabase& db, TResultList& results, TSearchResultContainer& container, bool apply, int wordCount) {
    const TMMSearchOptions& o = db.Options();
    const bool P = o.SameParagraph || o.SameSentence, A = o.MatchAllWords;
    const int pack = db.PackIndex();
    if (apply && P) {
        for (TSearchHit& h : container.Hits) {
            if (h.Eliminated) continue;
            const bool keep = std::any_of(h.Occurrences.begin(), h.Occurrences.end(), [&](const TOccurrence& oc) {
                // The place must hold all the words: with three included words a paragraph that
                // reached 2 does not count.
                return !oc.ExcludedWord && oc.WordCount == wordCount;
            });
            if (!keep) h.Eliminated = true;
        }
    }
    // Result entries by (remedy, pack); sources switched on by id.
    std::unordered_map<int64_t, size_t> entries;
    for (size_t i = 0; i < results.size(); ++i) {
        const TResultIndex& e = results[i];
        // The pack is cast to 32 unsigned bits so that a negative value cannot spill into the
        // remedy's half of the key. An entry without packs gets -2.
        const int64_t key = (static_cast<int64_t>(e.RemedyId) << 32) | static_cast<uint32_t>(e.PackIndexes.Count() ? e.PackIndexes[0] : -2);
        entries.emplace(key, i);
    }
    results.reserve(results.size() + container.Hits.size());
    std::unordered_map<int, bool> used;
    std::unordered_map<int, std::string> abbrevs;
    bool abbrevsRead = false;
    for (const TSearchHit& h : container.Hits) {
        if (h.Eliminated) continue;
        // Under the place rule the pass above has already judged the hits; otherwise each included
        // word must have left its tag.
        const bool qualifies = !A || (!P && h.Tags.Count() == wordCount) || P;
        if (!qualifies || h.PackIndex != pack) continue;
        auto u = used.find(h.SourceId);
        if (u == used.end()) {
            const TUsedSourceRec* r = o.FindUsedSource(h.SourceId, pack);
            // A source without a record for this pack counts as switched off. The answer is kept,
            // as many hits share a source.
            u = used.emplace(h.SourceId, r && r->Used).first;
        }
        if (!u->second) continue;
        const int64_t key = (static_cast<int64_t>(h.RemedyId) << 32) | static_cast<uint32_t>(pack);
        auto e = entries.find(key);
        if (e == entries.end()) {
            // The abbreviations are read only when the first new entry needs one.
            if (!abbrevsRead) {
                for (const TRemedyInfo& r : db.Remedies()) abbrevs.emplace(r.RemedyId, r.Abbrev);
                abbrevsRead = true;
            }
            TResultIndex n;
            auto a = abbrevs.find(h.RemedyId);
            if (a != abbrevs.end()) n.Abbrev = a->second;
            n.RemedyId = h.RemedyId;
            results.push_back(std::move(n));
            e = entries.emplace(key, results.size() - 1).first;
        }
        TResultIndex& entry = results[e->second];
        // A text found by two alternatives must be listed once, or the result count would include
        // it twice. The source and pack lists run in parallel and are always extended together.
        bool present = false;
        for (int32_t i = 0; i < entry.SourceIds.Count() && !present; ++i)
            present = entry.SourceIds[i] == h.SourceId && entry.PackIndexes[i] == pack;
        if (!present) {
            entry.SourceIds.Add(h.SourceId);
            entry.PackIndexes.Add(pack);
        }
    }
}

// The same test as in FilterHits, but by the container's own flags and without changing the hit.
// It stays right after the options have changed, and looks at neither pack nor source.
bool HitQualifies(const TSearchResultContainer& c, const TSearchHit& h) {
    if (h.Eliminated) return false;
    const bool P = c.SameParagraph || c.SameSentence;
    if (P && !std::any_of(h.Occurrences.begin(), h.Occurrences.end(), [&](const TOccurrence& o) {
            return !o.ExcludedWord && o.WordCount == c.IncludedWordCount;
        }))
        return false;
    return !c.AllWords || P || h.Tags.Count() == c.IncludedWordCount;
}

bool ContainsAnyAlternative(std::string_view text, std::string_view phrase) {
    for (const std::string& alt : SplitText(phrase, '+')) {
        const std::string a = Trimmed(alt);
        // An empty alternative is skipped because an empty string is found in every text.
        if (!a.empty() && text.find(a) != std::string_view::npos) return true;
    }
    return false;
}

namespace {

// Whether a text's hit view holds one of the phrase's alternatives; each text of the pack is read once.
class TPhraseTest {
public:
    // The phrase is folded once here and each view in Holds, so both sides are compared in the
    // same form.
    TPhraseTest(TDatabase& db, const std::string& phrase) : FDb(db), FPhrase(phrase), FFold(db.Options().QueryFolded) {
        if (FFold) StripDiacritics(FPhrase);
    }
    bool Holds(const std::string& abbrev, int remedyId, int sourceId) {
        const int64_t key = (static_cast<int64_t>(remedyId) << 16) | static_cast<uint16_t>(sourceId);
        auto known = FVerdicts.find(key);
        if (known != FVerdicts.end()) return known->second;
        std::string view;
        try {
            const std::string text = FDb.GetText(abbrev, sourceId);
            view = FDb.GetMarkedText(text, remedyId, false, false, false, sourceId);
        } catch (const std::exception&) {
            view.clear();  // a damaged text holds no phrase
        }
        if (FFold) StripDiacritics(view);
        const bool holds = ContainsAnyAlternative(view, FPhrase);
        // The verdict is stored for failures as well, so the list and the containers get the same
        // answer for a text.
        FVerdicts.emplace(key, holds);
        return holds;
    }

private:
    TDatabase& FDb;
    std::string FPhrase;
    bool FFold;
    std::unordered_map<int64_t, bool> FVerdicts;
};

void FilterExactPhrase(TDatabase& db, TResultList& results, TPhraseTest& test) {
    const int pack = db.PackIndex();
    for (size_t i = 0; i < results.size();) {
        TResultIndex& e = results[i];
        for (int32_t k = 0; k < e.SourceIds.Count();) {
            // Sources of other packs are kept, as this pack cannot read their texts.
            if (e.PackIndexes[k] != pack || test.Holds(e.Abbrev, e.RemedyId, e.SourceIds[k])) {
                ++k;
            } else {
                // Both lists lose the same position, and k stays put because the next source has
                // moved into it.
                e.SourceIds.Delete(k);
                e.PackIndexes.Delete(k);
            }
        }
        // A remedy left without sources leaves the list; i then already points at the next one.
        if (e.SourceIds.Count() == 0) results.erase(results.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
}

// The containers lose the texts without the phrase as the list did, and those of sources switched off
// now as well: a result file is written from the containers, and loading one switches every source on.
void FilterExactPhraseHits(TDatabase& db, TPhraseTest& test) {
    const int pack = db.PackIndex();
    std::unordered_map<int, std::string> abbrevs;
    for (const TRemedyInfo& r : db.Remedies()) abbrevs.emplace(r.RemedyId, r.Abbrev);
    // Every verdict first: a hit view is built from the containers' hits.
    std::vector<std::vector<bool>> drop;
    for (const TSearchResultContainer& c : db.ResultContainers) {
        std::vector<bool>& d = drop.emplace_back();
        d.reserve(c.Hits.size());
        for (const TSearchHit& h : c.Hits) {
            bool gone = false;
            // Eliminated hits and those of other packs are not judged and stay in the container.
            if (!h.Eliminated && h.PackIndex == pack) {
                auto a = abbrevs.find(h.RemedyId);
                gone = a == abbrevs.end() || !test.Holds(a->second, h.RemedyId, h.SourceId);
            }
            d.push_back(gone);
        }
    }
    for (size_t ci = 0; ci < db.ResultContainers.size(); ++ci) {
        std::vector<TSearchHit>& hits = db.ResultContainers[ci].Hits;
        // The kept hits move forward in their order. The test on k and kept avoids moving a hit
        // onto itself.
        size_t kept = 0;
        for (size_t k = 0; k < hits.size(); ++k)
            if (!drop[ci][k]) {
                if (kept != k) hits[kept] = std::move(hits[k]);
                ++kept;
            }
        hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(kept), hits.end());
    }
}

}  // namespace

void FilterExactPhrase(TDatabase& db, TResultList& results, const std::string& phrase) {
    TPhraseTest test(db, phrase);
    FilterExactPhrase(db, results, test);
}

void FilterResultsByRemedies(const TDatabase& db, const std::vector<int>& remedyIds, TResultList& results) {
    const int pack = db.PackIndex();
    // An entry belongs to the pack of its first source. With an empty remedy list all of this
    // pack's entries go, which is the result when the named remedies are not in it.
    std::erase_if(results, [&](const TResultIndex& e) {
        const bool own = e.PackIndexes.Count() > 0 && e.PackIndexes[0] == pack;
        return own && std::find(remedyIds.begin(), remedyIds.end(), e.RemedyId) == remedyIds.end();
    });
}

QString ResultCountText(int count) {
    // 1 takes the first form and 5 or more the many form; 2 to 4, and also 0, take the few form.
    const MsgId noun = count == 1 ? MsgId::MMCountOne : count > 4 ? MsgId::MMCountMany : MsgId::MMCountFew;
    return QString::number(count) + Msg(noun);
}

bool GetResultCountText(TDatabase& db, TMMSearchState& state, const TResultList& results,
                        const std::vector<std::string>* foundWords, int restore) {
    int count = 0;
    // The count is of texts, that is of sources over all remedies, not of remedies.
    for (const TResultIndex& e : results) count += e.SourceIds.Count();
    if (foundWords && count > 0) {
        // Words from earlier packs are joined with the new ones, ignoring case; the new spelling
        // is kept. With no results the earlier list stays as it was.
        std::vector<std::string> merged = *foundWords;
        for (const std::string& w : state.FoundWords) {
            const bool known = std::any_of(merged.begin(), merged.end(), [&](const std::string& m) { return EqualNoCase(m, w); });
            if (!known) merged.push_back(w);
        }
        TMMCollation().SortUnique(merged);
        state.FoundWords = std::move(merged);
    }
    if (restore == 1) db.Options().SameParagraph = true;
    if (restore == 2) db.Options().SameSentence = true;
    state.Count = count;
    state.CountText = ResultCountText(count);
    return !results.empty();
}

// Searches one pack. With first set it starts a new result list; without it the results, found
// words and remedy picks of earlier packs are continued. The containers are rebuilt either way.
// Returns whether the list has any entry.
bool Search(TDatabase& db, TMMSearchState& state, std::string query, TResultList& results, double& elapsed,
            int packIndex, bool first) {
    const auto start = std::chrono::steady_clock::now();
    TMMSearchOptions& o = db.Options();
    if (first) state.PickedRemedies.clear();

    // Bracketed remedy lists: each '[' with the next ']'; a lone bracket stays text.
    std::vector<int> remedyFilter;
    bool named = false;
    for (size_t from = 0;;) {
        const size_t open = query.find('[', from);
        if (open == std::string::npos) break;
        const size_t close = query.find(']', open + 1);
        if (close == std::string::npos) break;
        const std::string list = query.substr(open + 1, close - open - 1);
        query.erase(open, close - open + 1);
        // The text behind the list has moved up to the bracket's place: in "ars [a;b] op" five
        // characters go from 4, and the search continues at 4.
        from = open;
        for (const std::string& part : SplitText(list, ';')) {
            const std::string name = Trimmed(part);
            if (name.empty()) continue;
            const int id = ResolveRemedy(db, state, name, named);
            if (id >= 0 && std::find(remedyFilter.begin(), remedyFilter.end(), id) == remedyFilter.end())
                remedyFilter.push_back(id);
        }
    }
    // The words file holds folded words: without diacritics the query is folded too.
    o.QueryFolded = !o.UseDiacritics;
    // Comes after the brackets are taken out, so remedy names are looked up as typed.
    if (o.QueryFolded) StripDiacritics(query);
    if (state.QueryData) ClearQuerySynonyms(*state.QueryData);
    if (first) results.clear();
    db.SearchMode = !o.MatchAllWords ? 1 : (o.SameParagraph || o.SameSentence) ? 2 : 0;
    const std::vector<std::string> alternatives = SplitText(query, '+');
    for (TSearchResultContainer& c : db.ResultContainers) FreeResultList(c);
    db.ResultContainers.clear();
    db.ClearMarkedTextCache();
    if (first) state.FoundWords.clear();

    std::vector<std::string> found;
    std::string phrase;
    for (const std::string& a : alternatives) {
        const std::string text = Trimmed(a);
        db.ResultContainers.emplace_back();
        db.ResultContainers.back().QueryText = text;
        std::vector<TSearchWords> matched;
        int restore = 0;
        // The one-word relief of the paragraph or sentence rule holds for this alternative only, also
        // when a damaged index block throws out of it.
        struct TRelief {
            TMMSearchOptions& o;
            int& restore;
            ~TRelief() {
                if (restore == 1) o.SameParagraph = true;
                if (restore == 2) o.SameSentence = true;
            }
        } relief{o, restore};
        // The relief object above lives to the end of this pass, so the merge and the filter below
        // still see the relieved options.
        const int included = SearchWords(db, state, text, matched, restore);
        TSearchResultContainer& c = db.ResultContainers.back();
        // The container records the options as relieved for this alternative, so HitQualifies
        // later judges its hits by the rule they were merged under.
        c.IncludedWordCount = included;
        c.SameSentence = o.SameSentence;
        c.AllWords = o.MatchAllWords;
        c.SameParagraph = o.SameParagraph;
        c.ExactMatch = o.ExactMatch;
        for (const TSearchWords& m : matched) {
            // An excluded word is added even if it is there already. Removing one copy below then
            // leaves the copy an earlier alternative had found.
            if (m.Excluded || std::find(found.begin(), found.end(), m.Text) == found.end()) found.push_back(m.Text);
        }
        for (const TSearchWords& m : matched) {
            if (!m.Excluded) continue;
            auto it = std::find(found.begin(), found.end(), m.Text);
            if (it != found.end()) found.erase(it);
        }
        if (state.SearchWordImpl) state.SearchWordImpl(db, matched, packIndex, c);
        else SearchWord(db, matched, packIndex, c);
        if (state.FilterHitsImpl) state.FilterHitsImpl(db, results, c, true, included);
        else FilterHits(db, results, c, true, included);
        if (!phrase.empty()) phrase += '+';
        phrase += text;
    }
    if (named && !results.empty()) FilterResultsByRemedies(db, remedyFilter, results);
    // The containers keep only what the list kept: a result file written from them shows no remedy the
    // list left out.
    if (named)
        for (TSearchResultContainer& c : db.ResultContainers)
            std::erase_if(c.Hits, [&](const TSearchHit& h) {
                return std::find(remedyFilter.begin(), remedyFilter.end(), h.RemedyId) == remedyFilter.end();
            });
    SetQueryText(db, phrase);
    if (o.ExactMatch) {
        // One test serves both filters, so the containers are judged by the verdicts the list was.
        TPhraseTest test(db, phrase);
        FilterExactPhrase(db, results, test);
        FilterExactPhraseHits(db, test);
    }
    // No rule is left to restore, because each pass of the loop has already done so.
    const bool any = GetResultCountText(db, state, results, &found, 0);
    // Elapsed time is in days and adds up over the packs: 0.864 seconds add 0.00001.
    elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 86400.0;
    return any;
}

std::string PrepareMMQuery(std::string_view text, int caseMode) {
    const std::string s = ApplyCaseMode(caseMode, TrimQuery(text));
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t open = s.find('[', i);
        const size_t close = open == std::string::npos ? std::string::npos : s.find(']', open + 1);
        // Without a closing bracket the rest is ordinary text and is stripped as a whole.
        if (close == std::string::npos) {
            out += StripQueryPunctuation(std::string_view(s).substr(i));
            break;
        }
        out += StripQueryPunctuation(std::string_view(s).substr(i, open - i));
        // A remedy list is copied with its brackets, so the semicolons and other signs that Search
        // needs survive the stripping.
        out.append(s, open, close - open + 1);
        i = close + 1;
    }
    out = TrimQuery(out);
    if (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// Searching with diacritics is offered for all packs or for none. Equal list lengths are required
// because a word number must mean the same word in both lists.
void UpdateDiacriticsAvailable(const std::vector<TDatabase*>& packs) {
    bool all = !packs.empty();
    for (const TDatabase* p : packs)
        all = all && p->IndexReady() && !p->WordsDC().empty() && p->WordsDC().size() == p->Words().size();
    for (TDatabase* p : packs) {
        p->Options().DiacriticsAvailable = all;
        // The choice is only ever switched off here; it is not set again when the lists become
        // available.
        if (!all) p->Options().UseDiacritics = false;
    }
}

// Only the hits go; the query text, word count and flags of the container stay.
void FreeResultList(TSearchResultContainer& container) { container.Hits.clear(); }

void UseAllSources(TDatabase& db) {
    for (TUsedSourceRec& r : db.Options().UsedSources) r.Used = true;
}

}  // namespace galv::mm
