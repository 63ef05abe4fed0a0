// libFuzzer target: the WordNet look-up and expansion over a fuzzed dict.db3. A damaged file may give
// the Slovak error; nothing may crash, hang or load a node twice.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "fuzz_database_file.h"
#include "storage/db/sqlitedb.h"
#include "workspace/core/wordnet.h"

namespace {

void ExpandAll(galv::TTermTree& tree, galv::TTermNode& node, int depth) {
    if (depth == 0) return;
    try {
        tree.Expand(node);
    } catch (const galv::EWordNetError&) {
        return;
    }
    if (galv::TTermTree::NeedsLoading(node) && node.Loaded) __builtin_trap();
    const int queries = tree.QueryCount();
    if (tree.Expand(node)) __builtin_trap();  // loaded once only
    if (tree.QueryCount() != queries) __builtin_trap();
    for (size_t i = 0; i < node.Children.size() && i < 50; ++i) ExpandAll(tree, *node.Children[i], depth - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = galvfuzz::InputDatabaseFile("dict.db3", data, size);
    if (file.isEmpty()) return 0;
    galv::TDISQLite3Database db(file.toStdString());
    galv::TTermTree tree(&db);
    for (const char* word : {"heart", "Heart", "a", "\"'%"}) {
        for (int mode = 0; mode <= 2; ++mode) {
            try {
                tree.Fill(QString::fromLatin1(word), mode);
            } catch (const galv::EWordNetError&) {
                continue;
            }
            for (size_t i = 0; i < tree.Root().Children.size() && i < 20; ++i) ExpandAll(tree, *tree.Root().Children[i], 3);
            if (!tree.Root().Children.empty() && tree.Walk(*tree.Root().Children[0]) && tree.Root().Children.size() != 1)
                __builtin_trap();
        }
    }
    return 0;
}
