/*
 * A second implementation of two steps of the search, with the tools to compare it against the
 * engine's own. SearchWord passes the posting blocks of the matched words to MergePostings, which
 * collects one hit for each remedy and source in the container; FilterHits then drops hits that
 * miss the query and groups the rest by remedy. UseReference hooks both into a search state,
 * SameContainers and SameResults compare what two runs leave behind, and RandomQuery supplies
 * queries.
 */
#pragma once
// The search's walk of the postings and its grouping rules written the plain way, finding hits,
// occurrences and result entries by linear scans. The engine must give the same containers and
// result list; the tests and the benchmark compare the two.
#include <algorithm>

#include "materia_medica/engine/mmsearch.h"
#include "storage/base/codepage.h"

namespace galv::mm::reference {

// Here t is the tag of the query word and x says it is excluded. When all words must share a
// sentence or paragraph, the first word lays down the positions and later ones only raise their
// counts. With word 0 in sentences 0 and 2 and word 1 in 2 and 3, sentence 2 reaches count 2,
// sentence 0 stays at 1 and sentence 3 is not added.
inline void MergePostings(TSearchResultContainer& c, const TPostingBlock& b, bool first, int t, bool x,
                          const TMMSearchOptions& o, int pack) {
    const bool P = o.SameParagraph || o.SameSentence, A = o.MatchAllWords;
    auto append = [&]() {
        TSearchHit h;
        h.RemedyId = b.RemedyId;
        h.SourceId = b.SourceId;
        h.PackIndex = pack;
        h.Tags.Add(t);
        c.Hits.push_back(std::move(h));
        return &c.Hits.back();
    };
    TSearchHit* hit = nullptr;
    for (TSearchHit& h : c.Hits) {
        if (h.RemedyId == b.RemedyId && h.SourceId == b.SourceId) {
            hit = &h;
            break;
        }
    }
    if (!c.Hits.empty()) {
        if (hit) {
            if (A) {
                const bool has = hit->Tags.IndexOf(t) >= 0;
                if (has && first && x) hit->Eliminated = true;
                // Also reaches hits already eliminated, which the block further down skips; their
                // Tags would differ without this line, and SameContainers compares them.
                if (!has && !x && !first && !P) hit->Tags.Add(t);
            }
        } else if (!A || t == 0) {
            // When all words are required, a later word opens no new hit here, so a text that
            // lacks the first word stays out.
            hit = append();
            if (x && !P) hit->Eliminated = true;
        }
    } else {
        hit = append();
    }
    if (!P && x && hit) hit->Eliminated = true;
    if (!P && hit && !hit->Eliminated && !x) {
        for (uint16_t p : b.Paragraphs) hit->Occurrences.push_back({p, 1, t, false});
        if (hit->Tags.IndexOf(t) < 0) hit->Tags.Add(t);
    }
    if (A && P && hit && !hit->Eliminated) {
        const std::vector<uint16_t>& list = o.SameSentence ? b.Sentences : b.Paragraphs;
        if (!hit->Occurrences.empty() && t != 0) {
            for (uint16_t p : list) {
                for (TOccurrence& occ : hit->Occurrences) {
                    if (occ.Position != p) continue;
                    // LastTag keeps a position from being counted twice when two matched words
                    // carry the same tag. This works only if words with equal tags are merged one
                    // after another.
                    if (occ.LastTag != t && !x) {
                        ++occ.WordCount;
                        occ.LastTag = t;
                    }
                    if (x) occ.ExcludedWord = true;
                }
            }
        } else if (!hit->Occurrences.empty()) {
            for (uint16_t p : list) {
                const bool present = std::any_of(hit->Occurrences.begin(), hit->Occurrences.end(),
                                                 [&](const TOccurrence& occ) { return occ.Position == p; });
                if (!present) hit->Occurrences.push_back({p, 1, t, x});
            }
        } else {
            for (uint16_t p : list) hit->Occurrences.push_back({p, 1, t, x});
        }
    }
}

// Words are merged in the order of matched, so those with tag 0 have to come first: they open the
// hits that later tags add to.
inline void SearchWord(TDatabase& db, const std::vector<TSearchWords>& matched, int pack, TSearchResultContainer& c) {
    for (const TSearchWords& m : matched) {
        if (m.Text.empty()) continue;
        db.ForEachBlock(m.Number, [&](const TPostingBlock& b, bool first) {
            MergePostings(c, b, first, m.Tag, m.Excluded, db.Options(), pack);
        });
    }
}

// Excluded words raise no count, so wordCount has to be the number of included words. With apply
// set in sentence or paragraph mode, one position with the full count and no excluded word keeps
// the hit. The verdict goes into Eliminated, so the container itself changes. Entries already in
// results are kept and extended.
inline void FilterHits(TDatabase& db, TResultList& results, TSearchResultContainer& c, bool apply, int wordCount) {
    const TMMSearchOptions& o = db.Options();
    const bool P = o.SameParagraph || o.SameSentence, A = o.MatchAllWords;
    const int pack = db.PackIndex();
    if (apply && P) {
        for (TSearchHit& h : c.Hits) {
            bool keep = false;
            for (const TOccurrence& occ : h.Occurrences) keep = keep || (!occ.ExcludedWord && occ.WordCount == wordCount);
            if (!keep) h.Eliminated = true;
        }
    }
    for (const TSearchHit& h : c.Hits) {
        if (h.Eliminated) continue;
        // Tags holds each tag once, so its count is the number of different query words found: for
        // two words, tags 0 and 1 pass, while tag 0 alone does not, however often it was found.
        if (A && !P && h.Tags.Count() != wordCount) continue;
        const TUsedSourceRec* used = o.FindUsedSource(h.SourceId, pack);
        if (h.PackIndex != pack || !used || !used->Used) continue;
        TResultIndex* entry = nullptr;
        // The first pack index decides, so equal remedy numbers in two packs give two separate
        // entries.
        for (TResultIndex& e : results)
            if (e.RemedyId == h.RemedyId && e.PackIndexes.Count() > 0 && e.PackIndexes[0] == pack) entry = entry ? entry : &e;
        if (!entry) {
            TResultIndex n;
            n.Abbrev = db.GetRemedyAbbrev(h.RemedyId);
            n.RemedyId = h.RemedyId;
            results.push_back(std::move(n));
            entry = &results.back();
        }
        bool present = false;
        for (int32_t i = 0; i < entry->SourceIds.Count(); ++i)
            present = present || (entry->SourceIds[i] == h.SourceId && entry->PackIndexes[i] == pack);
        if (!present) {
            entry->SourceIds.Add(h.SourceId);
            entry->PackIndexes.Add(pack);
        }
    }
}

// Puts the reference into a search state.
inline void UseReference(TMMSearchState& state) {
    state.SearchWordImpl = &SearchWord;
    state.FilterHitsImpl = &FilterHits;
}

}  // namespace galv::mm::reference

#include <random>

namespace galv::mm::reference {

inline bool SameList(const TIntList& a, const TIntList& b) {
    return a.Count() == b.Count() && std::equal(a.begin(), a.end(), b.begin());
}

// Order counts throughout, and eliminated hits are compared like the others, so both sides must
// agree on the steps and not just on the surviving hits.
inline bool SameContainers(const std::vector<TSearchResultContainer>& a, const std::vector<TSearchResultContainer>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto &x = a[i], &y = b[i];
        if (x.IncludedWordCount != y.IncludedWordCount || x.QueryText != y.QueryText || x.Hits.size() != y.Hits.size() ||
            x.AllWords != y.AllWords || x.SameParagraph != y.SameParagraph || x.SameSentence != y.SameSentence ||
            x.ExactMatch != y.ExactMatch)
            return false;
        for (size_t k = 0; k < x.Hits.size(); ++k) {
            const auto &h = x.Hits[k], &g = y.Hits[k];
            if (h.RemedyId != g.RemedyId || h.SourceId != g.SourceId || h.Eliminated != g.Eliminated ||
                h.PackIndex != g.PackIndex || !SameList(h.Tags, g.Tags) || h.Occurrences.size() != g.Occurrences.size())
                return false;
            for (size_t o = 0; o < h.Occurrences.size(); ++o) {
                const auto &p = h.Occurrences[o], &q = g.Occurrences[o];
                if (p.Position != q.Position || p.WordCount != q.WordCount || p.LastTag != q.LastTag ||
                    p.ExcludedWord != q.ExcludedWord)
                    return false;
            }
        }
    }
    return true;
}

inline bool SameResults(const TResultList& a, const TResultList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Abbrev != b[i].Abbrev || a[i].RemedyId != b[i].RemedyId || !SameList(a[i].SourceIds, b[i].SourceIds) ||
            !SameList(a[i].PackIndexes, b[i].PackIndexes))
            return false;
    }
    return true;
}

// A random query over a pack's words: one to three alternatives of one to three words, each word
// whole, a prefix or an inner piece, in one of the four case forms, sometimes excluded.
inline std::string RandomQuery(std::mt19937& rng, const std::vector<TWords>& words) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string q;
    const int alternatives = 1 + pick(3) / 2 + (pick(6) == 0);
    for (int a = 0; a < alternatives; ++a) {
        if (a) q += " + ";
        const int n = 1 + pick(3);
        for (int k = 0; k < n; ++k) {
            // Leaves before pick(0), which would divide by zero.
            if (words.empty()) break;
            std::string w = words[static_cast<size_t>(pick(static_cast<int>(words.size())))].Word;
            // Start 0 cuts the last two letters, start 1 the first and the last: hlava becomes hla
            // or lav. The size test leaves at least three letters.
            if (w.size() > 4 && pick(3) == 0) w = w.substr(static_cast<size_t>(pick(2)), w.size() - 2);
            switch (pick(4)) {
                case 0: w = cp1250::toUpper(w); break;
                case 1: w[0] = cp1250::upper(w[0]); break;
                case 2: w.back() = cp1250::upper(w.back()); break;
                default: break;
            }
            // The first word of an alternative is never excluded, so each alternative has
            // something to look for.
            if (k > 0 && pick(5) == 0) w = "-" + w;
            if (k) q += ' ';
            q += w;
        }
    }
    return q;
}

}  // namespace galv::mm::reference
