#pragma once
// A small XML document model with its own writer and reader. It writes one fixed, indented form
// without escaping and reads that form (and simple documents like it) back by cutting the text at
// angle brackets. Case files are written and read with it, so the writer's bytes must not change.
// Text is single-byte (code page 1250) and stored exactly as it stands between the delimiters.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/util/errors.h"

namespace galv {

class TXMLAttribute {
public:
    TXMLAttribute(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}
    std::string Name;
    std::string Value;
};

class TXMLNode {
public:
    enum : uint8_t { tkText = 0, tkCDATA = 1 };

    explicit TXMLNode(std::string name = {}, TXMLNode* parent = nullptr, std::string text = {});
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    TXMLNode* AddChild(std::string name, std::string text = {});
    TXMLAttribute* AddAttribute(std::string name, std::string value);
    // A child whose name and attributes come from a start-tag text such as `R id="5" w="2"`.
    TXMLNode* AddChildFromTag(std::string_view tag, std::string text = {});

    const std::string& Name() const { return FName; }
    const std::string& Text() const { return FText; }
    uint8_t TextKind() const { return FTextKind; }
    void SetName(std::string value) { FName = std::move(value); }
    void SetText(std::string value) { FText = std::move(value); }
    void SetTextKind(uint8_t value) { FTextKind = value; }

    TXMLNode* Parent() const { return FParent; }
    int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
    TXMLNode* Child(int32_t index) const { return FChildren.at(static_cast<size_t>(index)).get(); }
    const std::vector<std::unique_ptr<TXMLAttribute>>& Attributes() const { return FAttributes; }
    // The value of the first attribute with this name; nullptr when there is none.
    const std::string* AttributeValue(std::string_view name) const;

    TXMLNode* FirstChild() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
    TXMLNode* NextSibling() const;
    bool HasChildren() const { return !FChildren.empty(); }
    void ClearChildren();
    void ClearAttributes() { FAttributes.clear(); }

private:
    std::string FName;
    std::string FText;
    std::vector<std::unique_ptr<TXMLNode>> FChildren;
    std::vector<std::unique_ptr<TXMLAttribute>> FAttributes;
    TXMLNode* FParent;
    uint8_t FTextKind = tkText;
    size_t FIndex = 0;  // position in the parent's list, so NextSibling needs no search
};

class TXMLTree : public TXMLNode {
public:
    explicit TXMLTree(std::string name = {}, TXMLNode* parent = nullptr, std::string text = {});

    // The file's lines while it is read (then the tokens) or written.
    std::vector<std::string> Lines;
    // Elements created by the last BuildFromTokens.
    int32_t NodeCount() const { return FNodeCount; }

    // Every top-level element in order, each line ending in CR LF; empty for a tree without elements.
    std::string GetXMLText() const;
    // Writes GetXMLText() line by line, each ending in CR LF, to a temporary file beside the target that
    // then replaces it. Raises EStreamError when the file cannot be written.
    void SaveToFile(const QString& fileName);
    // Loads the file's lines (split at CR LF, CR or LF) into Lines. Raises EStreamError.
    void LoadFromFile(const QString& fileName);
    // Sets Lines from a text, split the same way.
    void SetLinesText(std::string_view text);

    // Replaces the lines by the token list: "OT:", "ET:", "CT:", "TX:" or "CD:" followed by the value.
    // cutTag, when given, tells whether the text ended inside a tag (a "<" without its ">") or inside
    // a CDATA section (no "]]>"): the tokens are the same either way.
    static void TokenizeXML(std::vector<std::string>& lines, bool* cutTag = nullptr);
    // TokenizeXML on Lines, remembering whether a tag was cut.
    void Tokenize() { TokenizeXML(Lines, &FCutTag); }
    // Clears the tree, names it "root" and builds it from the token lines. A token list without any
    // token raises EListError "List index out of bounds (0)".
    void BuildFromTokens();
    // LoadFromFile, Tokenize and BuildFromTokens.
    void ReadFromFile(const QString& fileName);

    // What the last reading met of a text that was cut off: elements still open when the tokens ran
    // out, and (after Tokenize) a cut tag. The tree is built all the same.
    int32_t OpenElements() const { return FOpenElements; }
    bool CutTag() const { return FCutTag; }
    bool Incomplete() const { return FOpenElements > 0 || FCutTag; }

private:
    int32_t FNodeCount = 0;
    int32_t FOpenElements = 0;
    bool FCutTag = false;
};

// Splits a text into lines at CR LF, CR or LF; a final line end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace galv
