/*
 * Turns XML text into a tree of nodes and back. Reading works on Lines in stages: SplitLines fills
 * it with text lines, TokenizeXML replaces these by prefixed tokens, and BuildFromTokens walks the
 * tokens with a pointer to the innermost open element, so the stages must run in that order.
 * Saving walks the tree and leaves the written text in Lines, replacing what was there. Nodes own
 * their children, and both freeing and writing use an explicit stack in place of recursion.
 */
#include "storage/util/xmltree.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "ground/messages/messages.h"

namespace galv {

namespace {

// Blanks and control characters, as trimmed around text runs.
bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Searches the source only, so text that a replacement put in is not searched again. An empty
// search text would never advance.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    size_t p = 0;
    for (size_t hit; (hit = s.find(from, p)) != std::string_view::npos; p = hit + from.size()) {
        out.append(s.substr(p, hit - p));
        out.append(to);
    }
    out.append(s.substr(p));
    return out;
}

// CDATA content is held with its line ends and tabs escaped, so a token stays one line.
std::string EscapeCDATA(std::string_view s) { return ReplaceAll(ReplaceAll(s, "\r\n", "\\n "), "\t", "\\t "); }
// The blank belongs to the mark: a backslash and n without a blank behind them stay as they are.
std::string UnescapeCDATA(std::string_view s) { return ReplaceAll(ReplaceAll(s, "\\n ", "\r\n"), "\\t ", "\t"); }

// Needs pos <= s.size(), or the unsigned subtraction wraps. Only ASCII letters are folded; other
// bytes must match exactly.
bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view prefix) {
    if (s.size() - pos < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[pos + i], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = p;
        while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
        lines.emplace_back(text.substr(p, e - p));
        // Two separate checks make CR LF one line end, while LF CR counts as two and gives an
        // empty line between.
        if (e < text.size() && text[e] == '\r') ++e;
        if (e < text.size() && text[e] == '\n') ++e;
        p = e;
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------

TXMLNode::TXMLNode(std::string name, TXMLNode* parent, std::string text)
    : FName(std::move(name)), FText(std::move(text)), FParent(parent) {}

// Runs before the members are destroyed, so the child list is already empty when its own,
// recursive destruction would start.
TXMLNode::~TXMLNode() { ClearChildren(); }

// FIndex is the slot the child is about to take. It stays right because children are only appended
// or cleared all together. The returned pointer survives later additions, since the list holds
// pointers, not nodes.
TXMLNode* TXMLNode::AddChild(std::string name, std::string text) {
    auto child = std::make_unique<TXMLNode>(std::move(name), this, std::move(text));
    child->FIndex = FChildren.size();
    FChildren.push_back(std::move(child));
    return FChildren.back().get();
}

// A repeated name is kept as a further attribute: AttributeValue finds the first, GetXMLText
// writes them all.
TXMLAttribute* TXMLNode::AddAttribute(std::string name, std::string value) {
    FAttributes.push_back(std::make_unique<TXMLAttribute>(std::move(name), std::move(value)));
    return FAttributes.back().get();
}

const std::string* TXMLNode::AttributeValue(std::string_view name) const {
    for (const auto& a : FAttributes)
        if (a->Name == name) return &a->Value;
    return nullptr;
}

TXMLNode* TXMLNode::AddChildFromTag(std::string_view tag, std::string text) {
    const size_t blank = tag.find(' ');
    // The writer puts a blank before the slash of an empty element, which keeps the slash out of
    // the name cut here.
    TXMLNode* child = AddChild(std::string(tag.substr(0, blank)), std::move(text));
    if (blank == std::string_view::npos) return child;
    size_t p = blank + 1;
    for (;;) {
        // For R id="5" w="2" the first turn takes id up to the equals sign and 5 between the
        // quotes, then p moves behind the closing quote for w. A remainder without an equals sign
        // and two quotes, such as a final slash, ends the loop.
        const size_t eq = tag.find('=', p);
        if (eq == std::string_view::npos) break;
        const size_t q1 = tag.find('"', eq + 1);
        if (q1 == std::string_view::npos) break;
        const size_t q2 = tag.find('"', q1 + 1);
        if (q2 == std::string_view::npos) break;
        child->AddAttribute(std::string(Trim(tag.substr(p, eq - p))), std::string(tag.substr(q1 + 1, q2 - q1 - 1)));
        p = q2 + 1;
    }
    return child;
}

TXMLNode* TXMLNode::NextSibling() const {
    if (!FParent) return nullptr;
    const size_t next = FIndex + 1;
    return next < FParent->FChildren.size() ? FParent->FChildren[next].get() : nullptr;
}

void TXMLNode::ClearChildren() {
    // Frees the subtree without recursion: a hostile file may nest elements millions deep.
    std::vector<std::unique_ptr<TXMLNode>> pending = std::move(FChildren);
    FChildren.clear();
    while (!pending.empty()) {
        std::unique_ptr<TXMLNode> node = std::move(pending.back());
        pending.pop_back();
        // The children move to the pending list before their parent is freed at the end of this
        // turn, so its destructor finds none left.
        for (auto& c : node->FChildren) pending.push_back(std::move(c));
        node->FChildren.clear();
    }
}

// ---------------------------------------------------------------------------------------------

TXMLTree::TXMLTree(std::string name, TXMLNode* parent, std::string text)
    : TXMLNode(std::move(name), parent, std::move(text)) {}

std::string TXMLTree::GetXMLText() const {
    std::string out;
    // Depth-first with an explicit stack (deeply nested trees); `closing` marks the end-tag visit.
    struct Item {
        const TXMLNode* node;
        size_t level;
        bool closing;
    };
    std::vector<Item> stack;
    // Only the children are written, so the tree's own name, text and attributes do not reach the
    // output. Pushing them in reverse makes the first child come off the stack first.
    for (int32_t i = ChildCount() - 1; i >= 0; --i) stack.push_back({Child(i), 0, false});
    while (!stack.empty()) {
        // A copy, because the pop and the later pushes would invalidate a reference into the
        // stack.
        const Item it = stack.back();
        stack.pop_back();
        const std::string indent(2 * it.level, ' ');
        const TXMLNode* n = it.node;
        if (it.closing) {
            out += indent + "</" + n->Name() + ">\r\n";
            continue;
        }
        out += indent + "<" + n->Name();
        for (const auto& a : n->Attributes()) out += " " + a->Name + "=\"" + a->Value + "\"";
        if (!n->HasChildren() && n->Text().empty()) {
            out += " />\r\n";
            continue;
        }
        out += ">\r\n";
        // The text goes before the child elements, wherever it stood among them when it was read.
        if (!n->Text().empty()) {
            if (n->TextKind() == tkCDATA)
                out += indent + "  <![CDATA[" + UnescapeCDATA(n->Text()) + "]]>\r\n";
            else
                out += indent + "  " + n->Text() + "\r\n";
        }
        // The end tag lies beneath the children, so it comes up only after their whole subtrees
        // are written.
        stack.push_back({n, it.level, true});
        for (int32_t i = n->ChildCount() - 1; i >= 0; --i) stack.push_back({n->Child(i), it.level + 1, false});
    }
    return out;
}

void TXMLTree::SaveToFile(const QString& fileName) {
    // Splitting and joining again also turns a lone CR or LF inside a text into CR LF.
    Lines = SplitLines(GetXMLText());
    std::string data;
    for (const auto& l : Lines) {
        data += l;
        data += "\r\n";
    }
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EStreamError(MsgFmt(MsgId::UiCannotCreateFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    // Throwing here leaves an existing target as it was, since QSaveFile replaces it only on a
    // successful commit.
    if (f.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) || !f.commit())
        throw EStreamError(MsgFmt(MsgId::UiCannotWriteFile, {QDir::toNativeSeparators(fileName)}).toStdString());
}

void TXMLTree::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EStreamError(MsgFmt(MsgId::UiCannotOpenFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    const QByteArray data = f.readAll();
    // readAll returns whatever it got even after a failure, so only the error state tells a broken
    // read from a complete one.
    if (f.error() != QFileDevice::NoError)
        throw EStreamError(MsgFmt(MsgId::UiCannotReadFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    SetLinesText(std::string_view(data.constData(), static_cast<size_t>(data.size())));
}

void TXMLTree::SetLinesText(std::string_view text) {
    Lines = SplitLines(text);
    FCutTag = false;  // a new text: nothing is known of it until it is tokenized
}

// The lines are joined again first, so a tag or CDATA section may span several of them. An element
// R holding the text hi becomes OT:R, TX:hi and CT:R.
void TXMLTree::TokenizeXML(std::vector<std::string>& lines, bool* cutTag) {
    bool cut = false;
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    std::vector<std::string> tokens;
    const std::string_view t(text);
    size_t p = 0;
    while (p < t.size()) {
        const size_t lt = t.find('<', p);
        if (lt == std::string_view::npos) {
            const auto rest = Trim(t.substr(p));
            if (!rest.empty()) tokens.push_back("TX:" + std::string(rest));
            break;
        }
        const auto run = Trim(t.substr(p, lt - p));
        // Runs of nothing but blanks and line ends give no token, which drops the writer's
        // indentation.
        if (!run.empty()) tokens.push_back("TX:" + std::string(run));
        // Must come before the search for ">", because the content of a section may hold angle
        // brackets itself.
        if (StartsWithNoCase(t, lt, "<![CDATA[")) {
            const size_t from = lt + 9;
            size_t close = t.find("]]>", from);
            // An unterminated section takes the rest of the text.
            const size_t stop = close == std::string_view::npos ? t.size() : close;
            if (close == std::string_view::npos) cut = true;
            // Unlike a text run, the content is not trimmed.
            tokens.push_back("CD:" + EscapeCDATA(t.substr(from, stop - from)));
            p = close == std::string_view::npos ? t.size() : close + 3;
            continue;
        }
        const size_t gt = t.find('>', lt + 1);
        if (gt == std::string_view::npos) {
            // The next turn takes what follows as ordinary text: "a <b" at the end gives TX:a and
            // TX:b.
            p = lt + 1;  // a stray "<": skip it (no ">" follows, so the text ended inside a tag)
            cut = true;
            continue;
        }
        const auto tag = t.substr(lt + 1, gt - lt - 1);
        if (!tag.empty() && tag.front() == '/')
            tokens.push_back("CT:" + std::string(tag.substr(1)));
        else if (!tag.empty() && tag.back() == '/')
            tokens.push_back("ET:" + std::string(tag));
        else
            tokens.push_back("OT:" + std::string(tag));
        p = gt + 1;
    }
    lines = std::move(tokens);
    if (cutTag) *cutTag = cut;
}

void TXMLTree::BuildFromTokens() {
    FNodeCount = 0;
    FOpenElements = 0;
    // The old elements go before the empty check, so they are gone even when it raises.
    ClearChildren();
    ClearAttributes();
    SetName("root");
    if (Lines.empty()) throw EListError("List index out of bounds (0)");
    TXMLNode* current = this;
    for (const auto& line : Lines) {
        const std::string_view kind = std::string_view(line).substr(0, 3);
        std::string value = line.size() > 3 ? line.substr(3) : std::string();
        if (kind == "OT:") {
            // Descends into the new element, so the following tokens apply to it until its CT:
            // token. An ET: token adds a child without descending, as no end tag will follow.
            current = current->AddChildFromTag(value);
            ++FNodeCount;
            ++FOpenElements;
        } else if (kind == "ET:") {
            current->AddChildFromTag(value);
            ++FNodeCount;
        } else if (kind == "CT:") {
            // A surplus end tag at the top level is ignored rather than leaving the tree.
            if (current != this) {
                // The name in the token is not compared; an end tag closes the innermost open
                // element. With two elements opened and one closed, FOpenElements ends at 1 and
                // Incomplete() is true.
                current = current->Parent();
                --FOpenElements;
            }
        } else if (kind == "TX:") {
            // A node holds one text, so a later run or CDATA section replaces an earlier one,
            // along with its kind.
            current->SetText(std::move(value));
            current->SetTextKind(tkText);
        } else if (kind == "CD:") {
            current->SetText(std::move(value));
            current->SetTextKind(tkCDATA);
        }
    }
}

// A file that cannot be read raises before Lines or the tree change. One without any token raises
// EListError from the last step.
void TXMLTree::ReadFromFile(const QString& fileName) {
    LoadFromFile(fileName);
    Tokenize();
    BuildFromTokens();
}

}  // namespace galv
