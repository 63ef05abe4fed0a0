// libFuzzer target: the structure editor's two loads over rows of any shape (ids, parents and texts
// from the input): each either builds a tree in which every row sits once, or fails with its message.
#include <cstdint>
#include <exception>
#include <vector>

#include "workspace/structures/structure_tree.h"

namespace {
int CountNodes(const galv::TStrucNode& n) {
    int c = 0;
    for (const auto& ch : n.Children) c += 1 + CountNodes(*ch);
    return c;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Three bytes a row: id, parent (small numbers, so that they meet), text length; then the text.
    std::vector<galv::TLoadRow> rows;
    size_t i = 0;
    while (i + 3 <= size && rows.size() < 500) {
        galv::TLoadRow r;
        r.Rec.Id = static_cast<int8_t>(data[i]);
        r.Parent = static_cast<int8_t>(data[i + 1]);
        const size_t len = std::min<size_t>(data[i + 2] % 16, size - i - 3);
        r.Rec.Text = QString::fromLatin1(reinterpret_cast<const char*>(data + i + 3), static_cast<int>(len));
        rows.push_back(r);
        i += 3 + len;
    }
    for (bool resolve : {false, true}) {
        std::vector<galv::TLoadRow> work = rows;
        galv::TStrucNode root;
        try {
            galv::PlaceRows(root, work, resolve, QStringLiteral("fuzz"));
            if (CountNodes(root) != static_cast<int>(work.size())) __builtin_trap();
        } catch (const std::exception&) {
            if (CountNodes(root) > static_cast<int>(work.size())) __builtin_trap();
        }
    }
    return 0;
}
