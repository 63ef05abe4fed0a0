#pragma once
// What a search of one pack leaves behind: one container per alternative of the query, holding the
// texts (remedy and source) its words occur in, with the paragraphs or sentences where they occur.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/util/intlist.h"

namespace galv::mm {

struct TOccurrence {
    int32_t Position = 0;   // a line, or a sentence when the container's same-sentence flag is set
    int32_t WordCount = 0;  // different query words found there
    int32_t LastTag = 0;
    bool ExcludedWord = false;
};

struct TSearchHit {
    uint16_t RemedyId = 0;
    uint8_t SourceId = 0;
    std::vector<TOccurrence> Occurrences;
    TIntList Tags;
    bool Eliminated = false;
    int32_t PackIndex = -1;
};

struct TSearchResultContainer {
    std::vector<TSearchHit> Hits;
    int32_t IncludedWordCount = 0;
    bool SameSentence = false;
    std::string QueryText;
    bool AllWords = false;
    bool SameParagraph = false;
    bool ExactMatch = false;
};

}  // namespace galv::mm
