#pragma once
// The WordNet term tree: the terms matching a typed word, each expandable into its synonyms and its
// relations to other terms, loaded when first expanded. Logic only: the window shows it through a
// model, galvtool prints it.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace galv {

class TDISQLite3Database;
class TDISqlite3UniDirQuery;

// Ids of the node records besides term ids.
constexpr int32_t kTermPlaceholder = -1;      // the child of a term not yet expanded
constexpr int32_t kRelationNotLoaded = -2;    // a relation node not yet loaded, and its child

struct TTermNodeRec {
    int32_t Id = 0;
    QString Text;
    int TermType = 0;
    QString Desc;
    int32_t RelTermId = 0;
};

struct TTermNode {
    TTermNodeRec Rec;
    TTermNode* Parent = nullptr;
    std::vector<std::unique_ptr<TTermNode>> Children;
    bool Loaded = false;  // its placeholders were replaced (ids from a file cannot make it load again)
    int Row() const;
};

// A dictionary that cannot be read (no database, missing tables); the text is Slovak.
class EWordNetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The LIKE pattern of a typed word in case mode 0 ... 2: blanks as "_", lower case, "%" in front when
// the word starts with a small letter in mode 0, at the end when it ends with one below mode 2.
// Empty for an empty word.
std::string TermPattern(const QString& word, int mode);
// The look-up statement; the pattern is a single-quoted literal with its quotes doubled.
std::string TermLookupSql(const std::string& pattern);
// The related terms of a relation type of a term; the type is quoted alike.
std::string RelationSql(const QString& relType, int32_t termId);

class TTermTree {
public:
    explicit TTermTree(TDISQLite3Database* db = nullptr) : FDb(db) {}
    void SetDatabase(TDISQLite3Database* db) { FDb = db; }

    // FillTermTree: the matching terms as top nodes, each with its placeholder. Nothing for an empty
    // word or without a dictionary.
    void Fill(const QString& word, int mode);
    // Expanding a node: replaces its placeholders by its synonyms and relation nodes, or by a relation's
    // terms; a node already loaded is left alone (no query). Returns whether children were loaded.
    bool Expand(TTermNode& node);
    // Whether the node's first child is a placeholder, so that expanding it loads children.
    static bool NeedsLoading(const TTermNode& node);
    // The children that replace the node's placeholders (the node's own children stay as they are;
    // a relation node is marked loaded).
    std::vector<std::unique_ptr<TTermNode>> LoadChildren(TTermNode& node);
    // Double click / Enter: a related term (no children, Id above 0, a definition) becomes the only top
    // node. Returns whether it did.
    bool Walk(const TTermNode& node);
    void Clear() { FRoot.Children.clear(); }

    TTermNode& Root() { return FRoot; }
    const TTermNode& Root() const { return FRoot; }
    int QueryCount() const { return FQueries; }

private:
    void Query(const std::string& sql, const std::function<void(TDISqlite3UniDirQuery&)>& onRow);
    static TTermNode& Add(TTermNode& parent, TTermNodeRec rec);
    static void AddPlaceholder(TTermNode& node, int32_t id);
    static void SortChildren(TTermNode& node);

    TDISQLite3Database* FDb;
    TTermNode FRoot;
    int FQueries = 0;
};

// Image of a term type in column 0 (-1 none).
int TermImageIndex(int termType);

}  // namespace galv
