// libFuzzer target: the XML reader (tokenizer and tree builder) and the writer on what it built.
#include <cstdint>
#include <string_view>

#include "storage/util/xmltree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    galv::TXMLTree tree;
    tree.SetLinesText(std::string_view(reinterpret_cast<const char*>(data), size));
    galv::TXMLTree::TokenizeXML(tree.Lines);
    try {
        tree.BuildFromTokens();
    } catch (const galv::EListError&) {
        // No token at all: reported, tree empty.
        if (tree.HasChildren()) __builtin_trap();
        return 0;
    }
    // Walk the tree as a reader would, then write it.
    int32_t seen = 0;
    for (const galv::TXMLNode* n = tree.FirstChild(); n;) {
        ++seen;
        if (n->HasChildren()) {
            n = n->FirstChild();
            continue;
        }
        while (n && !n->NextSibling()) {
            n = n->Parent();
            if (n == &tree) n = nullptr;
        }
        if (n) n = n->NextSibling();
    }
    if (seen != tree.NodeCount()) __builtin_trap();
    (void)tree.GetXMLText();
    return 0;
}
