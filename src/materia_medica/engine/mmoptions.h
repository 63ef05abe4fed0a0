#pragma once
// The browser's search switches and used-source list. The browser owns one record; every pack's engine
// reads it (and its option setters write it), so all packs of one search see the same options.
#include <string>
#include <vector>

namespace galv::mm {

// One source of one pack in the user's display order.
struct TUsedSourceRec {
    int SourceId = 0;   // the source id within its pack
    bool Used = true;   // the user has switched the source on
    int Color = -1;     // tab caption and preview colour, -1 for none
    int PackIndex = -1; // -1 main pack, else the custom pack's index
};

struct TMMSearchOptions {
    std::vector<TUsedSourceRec> UsedSources;
    int SingleSourceId = -1;
    int SingleMMPack = -1;
    bool DisplaySingle = false;
    bool MatchAllWords = false;
    bool SameParagraph = false;
    bool SameSentence = false;
    bool ExactMatch = false;
    bool GroupByRemedies = false;
    bool UseSynonyms = false;
    bool UseDiacritics = false;
    bool DiacriticsAvailable = false;
    bool AllUpperCase = false;
    bool FirstUpperCase = false;
    std::string QueryText;  // code page 1250

    // Browser state the hit view reads: the shown results were searched with exact match, and the
    // query text above was folded (diacritics ignored), so the phrase test folds the text too.
    bool ExactResults = false;
    bool QueryFolded = false;

    // The first entry of (sourceId, packIndex), or nullptr.
    const TUsedSourceRec* FindUsedSource(int sourceId, int packIndex) const {
        for (const TUsedSourceRec& r : UsedSources)
            if (r.SourceId == sourceId && r.PackIndex == packIndex) return &r;
        return nullptr;
    }
};

}  // namespace galv::mm
