// galvtool wordnet: the WordNet window's term tree for a word, expanded to a depth.
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "command.h"
#include "storage/db/sqlitedb.h"
#include "workspace/core/wordnet.h"

using namespace galvtool;

namespace {

// Prints a node before its children, recursing one level deeper each time. With depth 1, the nodes
// at level 0 are expanded and printed, each followed by its children at level 1, which are not
// expanded.
void Print(galv::TTermTree& tree, galv::TTermNode& node, int level, int depth) {
    // Expanded first, as the window shows a node once its children are loaded.
    if (level < depth) tree.Expand(node);
    const galv::TTermNodeRec& r = node.Rec;
    std::printf("%d\t%d\t%s\t%d\t%s\n", level, r.Id, r.Text.toUtf8().constData(), r.TermType, r.Desc.toUtf8().constData());
    // At the depth limit the children are left alone, even if the node already has some.
    if (level >= depth) return;
    for (auto& child : node.Children) Print(tree, *child, level + 1, depth);
}

int RunWordNet(const Args& a) {
    if (a.size() < 2) throw UsageError{"expected DIR WORD"};
    int mode = 0, depth = 0;
    for (size_t i = 2; i < a.size(); ++i) {
        try {
            if (a[i] == "--case" && i + 1 < a.size()) {
                mode = std::stoi(a[++i]);
            } else if (a[i] == "--depth" && i + 1 < a.size()) {
                depth = std::stoi(a[++i]);
            } else {
                throw UsageError{"unknown option " + a[i]};
            }
        } catch (const std::logic_error&) {
            // The index has already moved on to the value when std::stoi throws, so the option's
            // name is one place back. Both exceptions of stoi, for text that is no number and for
            // one out of range, derive from logic_error.
            throw UsageError{a[i - 1] + " takes a number"};
        }
    }
    if (mode < 0 || mode > 2) throw UsageError{"--case takes 0, 1 or 2"};
    const QString dict = QDir(QString::fromStdString(a[0])).filePath(QStringLiteral("dict.db3"));
    if (!QFileInfo(dict).isFile()) {
        std::fprintf(stderr, "no dictionary %s\n", dict.toUtf8().constData());
        return 1;
    }
    galv::TDISQLite3Database db(dict.toUtf8().toStdString());
    galv::TTermTree tree(&db);
    tree.Fill(QString::fromStdString(a[1]).trimmed(), mode);
    // The root only holds the top nodes and is not printed itself.
    for (auto& node : tree.Root().Children) Print(tree, *node, 0, depth);
    return 0;
}

}  // namespace

GALV_COMMAND("wordnet", "DIR WORD [--case 0|1|2] [--depth N]",
             "the WordNet window's tree for WORD (case mode as the search buttons set it) expanded N levels "
             "(default 0), depth first in display order: LEVEL<TAB>ID<TAB>TEXT<TAB>TERMTYPE<TAB>DESC per node",
             RunWordNet);
