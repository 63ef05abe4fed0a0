/*
 * Looks up words in a dictionary database and grows a tree from the results one level at a time.
 * Fill puts the matching terms under the root, each with a placeholder child that makes it
 * expandable. Expand lets LoadChildren exchange that placeholder for synonyms and relation nodes,
 * and a relation node's own placeholder later for its terms. Walk restarts the tree from one of
 * those terms. Statements go through Query, and rows are collected before the tree is touched, so
 * a failed read leaves the existing children in place.
 */
#include "workspace/core/wordnet.h"

#include <QCollator>
#include <algorithm>
#include <functional>

#include "ground/messages/messages.h"
#include "storage/db/sqlitedb.h"
#include "storage/services/services.h"

namespace galv {

namespace {

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }
std::string Quoted(const QString& s) { return "'" + TVexaServices::DoubleChar(Utf8(s), '\'') + "'"; }
QString Blanks(QString s) { return s.replace(QLatin1Char('_'), QLatin1Char(' ')); }
bool IsSmallLetter(QChar c) { return c != c.toUpper(); }

}  // namespace

// Searches the parent's children, so the cost grows with the number of siblings; a node without a
// parent gives 0.
int TTermNode::Row() const {
    if (!Parent) return 0;
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this) return static_cast<int>(i);
    return 0;
}

// In mode 0 "cat" gives "%cat%" and "Cat" gives "cat%"; in mode 1 "cat" gives "cat%", in mode 2
// just "cat". In LIKE the "_" stands for any one character, so it finds a stored underscore as
// well as a blank.
std::string TermPattern(const QString& word, int mode) {
    if (word.isEmpty()) return {};
    QString p = word;
    p.replace(QLatin1Char(' '), QLatin1Char('_'));
    p = p.toLower();
    if (IsSmallLetter(word.front()) && mode == 0) p.prepend(QLatin1Char('%'));
    if (IsSmallLetter(word.back()) && mode < 2) p.append(QLatin1Char('%'));
    return Utf8(p);
}

// Fill reads the columns by position and keeps this order. The inner join leaves out terms without
// a description row.
std::string TermLookupSql(const std::string& pattern) {
    return "SELECT terms.term_id, terms.term_text, terms.term_type_id, description.desc_text FROM terms INNER JOIN "
           "description ON terms.desc_id=description.desc_id WHERE term_text LIKE '" +
           TVexaServices::DoubleChar(pattern, '\'') + "' ORDER BY lower(terms.term_text), terms.term_type_id";
}

std::string RelationSql(const QString& relType, int32_t termId) {
    // The related term, or the next one when the related term's text is empty.
    const std::string relId =
        "(CASE WHEN (SELECT term_text FROM terms WHERE term_id=rel_parent_id)='' THEN (SELECT rel_parent_id+1) ELSE "
        "(SELECT rel_parent_id) END)";
    // LoadChildren reads these columns by position: id, text, description, type.
    return "SELECT  " + relId + " AS rel_id, (SELECT term_text FROM terms WHERE term_id=" + relId +
           ") AS rel_text, (SELECT desc_text FROM description WHERE desc_id=(SELECT desc_id FROM terms WHERE term_id=" +
           relId + ")) AS rel_desc, (SELECT term_type_id FROM terms WHERE term_id=" + relId +
           ") AS rel_term_type FROM relations WHERE rel_type=" + Quoted(relType) +
           " AND rel_child_id=" + std::to_string(termId);
}

int TermImageIndex(int termType) {
    switch (termType) {
        case 0: return -1;
        case 1: return 0;
        case 2: return 1;
        case 3:
        case 4: return 2;
        case 5: return 3;
        // Types above 5 share the image of 3 and 4; negative ones have none.
        default: return termType > 5 ? 2 : -1;
    }
}

// Opens the database on first use and turns its errors into EWordNetError. Callers must check FDb
// for null first. A failed statement is counted too.
void TTermTree::Query(const std::string& sql, const std::function<void(TDISqlite3UniDirQuery&)>& onRow) {
    ++FQueries;
    TDISqlite3UniDirQuery q(FDb);
    try {
        if (!FDb->Connected()) FDb->Open();
        for (q.Open(sql); !q.Eof(); q.Next()) onRow(q);
        q.Close();
    } catch (const ESQLite3&) {
        q.Close();
        throw EWordNetError(MsgFmt(MsgId::WordNetDamaged, {QString::fromStdString(FDb->DatabaseName)}).toStdString());
    }
}

TTermNode& TTermTree::Add(TTermNode& parent, TTermNodeRec rec) {
    auto node = std::make_unique<TTermNode>();
    node->Rec = std::move(rec);
    node->Parent = &parent;
    parent.Children.push_back(std::move(node));
    // The reference stays valid when more children are added, since the vector holds pointers to
    // the nodes.
    return *parent.Children.back();
}

void TTermTree::AddPlaceholder(TTermNode& node, int32_t id) {
    Add(node, TTermNodeRec{id, QStringLiteral("aaa"), 0, QStringLiteral("vv"), 0});
}

// Stable, so terms with equal texts stay in the order the query gave them.
void TTermTree::SortChildren(TTermNode& node) {
    QCollator collator;
    std::stable_sort(node.Children.begin(), node.Children.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a->Rec.Text, b->Rec.Text) < 0; });
}

void TTermTree::Fill(const QString& word, int mode) {
    if (!FDb || word.isEmpty()) return;
    const std::string pattern = TermPattern(word, mode);
    std::vector<TTermNodeRec> rows;
    Query(TermLookupSql(pattern), [&](TDISqlite3UniDirQuery& q) {
        rows.push_back({q.AsInteger(0), Blanks(q.AsQString(1)), q.AsInteger(2), q.AsQString(3), 0});
    });
    // Only now, after the query has succeeded, is the old tree destroyed; references to its nodes
    // are invalid from here on.
    Clear();
    for (TTermNodeRec& r : rows) AddPlaceholder(Add(FRoot, std::move(r)), kTermPlaceholder);
}

bool TTermTree::NeedsLoading(const TTermNode& node) {
    // A node without children is a leaf: whatever can be loaded was given a placeholder when it
    // was made.
    if (node.Loaded || node.Children.empty()) return false;
    const int32_t first = node.Children.front()->Rec.Id;
    return first == kTermPlaceholder || first == kRelationNotLoaded;
}

bool TTermTree::Expand(TTermNode& node) {
    if (!FDb || !NeedsLoading(node)) return false;
    // If loading throws, the placeholder is still there and Loaded is still false, so the node can
    // be expanded again.
    auto children = LoadChildren(node);
    node.Children = std::move(children);
    return true;
}

std::vector<std::unique_ptr<TTermNode>> TTermTree::LoadChildren(TTermNode& node) {
    TTermNode out;  // collects the children, then hands them over with their parent set
    auto result = [&] {
        // Add pointed these children at the local node, which is gone after the return. The
        // synonyms below the header point at the header itself and need no change.
        for (auto& c : out.Children) c->Parent = &node;
        node.Loaded = true;
        return std::move(out.Children);
    };
    if (!FDb || !NeedsLoading(node)) return {};
    const int32_t first = node.Children.front()->Rec.Id;
    if (first == kTermPlaceholder) {
        const int32_t id = node.Rec.Id;
        int32_t group = id;
        Query("SELECT group_parent_id FROM group_members WHERE group_member_id=" + std::to_string(id),
              [&](TDISqlite3UniDirQuery& q) {
                  // The first usable parent wins: for term 20 with parents 0, 15 and 17 the group
                  // becomes 15. Without one the term stands for its own group.
                  if (!q.IsNull(0) && q.AsInteger(0) != 0 && group == id) group = q.AsInteger(0);
              });
        if (group != id) {
            std::vector<TTermNodeRec> synonyms;
            Query("SELECT term_id, term_text FROM terms WHERE desc_id=(SELECT desc_id FROM terms WHERE term_id=" +
                      std::to_string(group) + ") AND lex_id<>-1 AND term_id<>" + std::to_string(id),
                  [&](TDISqlite3UniDirQuery& q) {
                      // The empty description makes Walk refuse a synonym.
                      synonyms.push_back({q.AsInteger(0), Blanks(q.AsQString(1)), node.Rec.TermType, QString(), 0});
                  });
            if (!synonyms.empty()) {
                TTermNode& header = Add(out, TTermNodeRec{0, Msg(MsgId::WordNetSynonyms), 0, QString(), 0});
                for (TTermNodeRec& s : synonyms) Add(header, std::move(s));
                SortChildren(header);
            }
        }
        std::vector<TTermNodeRec> relations;
        Query("SELECT rel_type_id,rel_user_type FROM relation_types WHERE rel_type_id IN (SELECT DISTINCT rel_type FROM "
              "relations WHERE rel_child_id=" +
                  std::to_string(group) + ") AND rel_type_id<>'S' ORDER BY rel_user_type",
              [&](TDISqlite3UniDirQuery& q) {
                  // Desc carries the relation type and RelTermId the group, the two values
                  // RelationSql needs when this node is expanded.
                  relations.push_back({kRelationNotLoaded, Blanks(q.AsQString(1)), 0, q.AsQString(0), group});
              });
        for (TTermNodeRec& r : relations) AddPlaceholder(Add(out, std::move(r)), kRelationNotLoaded);
        return result();
    }
    // A relation node: the terms it lists.
    node.Rec.Id = 0;
    std::vector<TTermNodeRec> terms;
    Query(RelationSql(node.Rec.Desc, node.Rec.RelTermId), [&](TDISqlite3UniDirQuery& q) {
        terms.push_back({q.AsInteger(0), Blanks(q.AsQString(1)), q.AsInteger(3), q.AsQString(2), 0});
    });
    // These terms get no placeholder: they are leaves, to be followed with Walk.
    for (TTermNodeRec& t : terms) Add(out, std::move(t));
    SortChildren(out);
    return result();
}

bool TTermTree::Walk(const TTermNode& node) {
    if (!node.Children.empty() || node.Rec.Id <= 0 || node.Rec.Desc.isEmpty()) return false;
    // The node usually lives in the tree that Clear destroys, so its record is copied first; the
    // caller must not use the node after a true result.
    TTermNodeRec rec = node.Rec;
    Clear();
    AddPlaceholder(Add(FRoot, std::move(rec)), kTermPlaceholder);
    return true;
}

}  // namespace galv
