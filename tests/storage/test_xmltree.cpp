/*
 * Checks the XML tree in both directions: nodes written as indented text with CR LF line ends, and
 * text read back into nodes. Reading has a fixed order: SetLinesText fills Lines, a tokenizer
 * replaces the lines by tokens in the same list, and BuildFromTokens hangs nodes below a root
 * named "root". ReadFromFile covers that path for a file. Shape flattens a tree into one string,
 * so a case can state the whole expected structure. Damaged input is held to an exact tree as
 * well, and only blank input or an unreadable file is expected to throw.
 */
#include "storage/util/xmltree.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using galv::TXMLNode;
using galv::TXMLTree;

namespace {

std::string ReadAll(const QString& path) {
    QFile f(path);
    // The marker keeps a file that is not there apart from an empty one, which matters where "" is
    // the expected content. Without the Text flag the CR LF bytes arrive unchanged.
    if (!f.open(QIODevice::ReadOnly)) return "(missing)";
    return f.readAll().toStdString();
}

std::unique_ptr<TXMLTree> Parse(std::string_view text) {
    auto t = std::make_unique<TXMLTree>();
    t->SetLinesText(text);
    TXMLTree::TokenizeXML(t->Lines);
    t->BuildFromTokens();
    return t;
}

// The element structure as one line: name[attr=value,...](text){children}.
std::string Shape(const TXMLNode* n) {
    std::string s = n->Name();
    for (const auto& a : n->Attributes()) s += "[" + a->Name + "=" + a->Value + "]";
    // A node holds a single text, printed before the children wherever it stood in the source. A
    // nonzero text kind marks a CDATA section.
    if (!n->Text().empty()) s += (n->TextKind() ? "(CD:" : "(") + n->Text() + ")";
    if (n->HasChildren()) {
        s += "{";
        for (auto* c = n->FirstChild(); c; c = c->NextSibling()) s += Shape(c) + (c->NextSibling() ? "," : "");
        s += "}";
    }
    return s;
}

}  // namespace

TEST(XMLTree, WriterBytes) {
    TXMLTree t;
    auto* a = t.AddChild("a");
    a->AddAttribute("x", "1");
    a->AddChild("b");
    a->AddChild("c", "t");
    // The tree object itself is not written, so its children start without indent. Each level adds
    // two blanks, text stands on a line of its own one level deeper, and an element with neither
    // text nor children closes with " />".
    EXPECT_EQ(t.GetXMLText(), "<a x=\"1\">\r\n  <b />\r\n  <c>\r\n    t\r\n  </c>\r\n</a>\r\n");

    TXMLTree u;
    auto* g = u.AddChild("Galvorine");
    g->AddAttribute("Version", "1.00");
    g->AddAttribute("q", "a&b<c");  // written as it is, no escaping
    auto* d = u.AddChild("D", "x\r\n\ty");
    d->SetTextKind(TXMLNode::tkText);
    // In memory a CDATA line break is a backslash, an n and a blank, and a tab is a backslash, a t
    // and a blank. The writer turns each group of three characters into the real CR LF or tab, so
    // the blank disappears too.
    auto* cd = u.AddChild("N", "line1\\n line2\\t end");
    cd->SetTextKind(TXMLNode::tkCDATA);
    EXPECT_EQ(u.GetXMLText(),
              "<Galvorine Version=\"1.00\" q=\"a&b<c\" />\r\n"
              "<D>\r\n  x\r\n\ty\r\n</D>\r\n"
              "<N>\r\n  <![CDATA[line1\r\nline2\tend]]>\r\n</N>\r\n");
    EXPECT_EQ(TXMLTree().GetXMLText(), "");
}

TEST(XMLTree, SavedFileHasCrLfLinesAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("case.gvc");
    TXMLTree t;
    auto* g = t.AddChild("Galvorine");
    g->AddAttribute("Version", "1.00");
    auto* d = g->AddChild("Desktop");
    // These bytes are not valid UTF-8 and come back equal only if writer and reader pass them on
    // without decoding.
    d->AddAttribute("Name", "Z\xE1kladn\xE1");  // "Základná" in code page 1250
    d->AddChild("R", "note one");
    d->AddChild("R")->AddAttribute("id", "17");
    auto* n = g->AddChild("Note", "a\rb\nc");  // bare CR and LF become CR LF line ends when saved
    n->SetTextKind(TXMLNode::tkText);
    t.SaveToFile(path);
    const std::string bytes = ReadAll(path);
    // Only the first line of a text is indented, here by four blanks for the second level.
    // Indenting the others would add blanks to the text at each save.
    EXPECT_NE(bytes.find("    a\r\nb\r\nc\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);

    TXMLTree back;
    back.ReadFromFile(path);
    EXPECT_EQ(back.Name(), "root");
    // Galvorine, Desktop, two R and Note make five; the root is not counted.
    EXPECT_EQ(back.NodeCount(), 5);
    EXPECT_EQ(Shape(back.FirstChild()),
              "Galvorine[Version=1.00]{Desktop[Name=Z\xE1kladn\xE1]{R(note one),R[id=17]},Note(a\r\nb\r\nc)}");

    TXMLTree empty;
    empty.SaveToFile(path);  // replaces the file
    EXPECT_EQ(ReadAll(path), "");
}

TEST(XMLTree, ReaderTokensAndTree) {
    struct Case {
        const char* text;
        const char* shape;  // of the root
    } cases[] = {
        {"<a><b /></a>", "root{a{b}}"},
        {"<a><b/></a>", "root{a{b/}}"},                       // name up to the first blank
        {"<a>one<b/>two</a>", "root{a(two){b/}}"},            // a later text run replaces the earlier
        {"<?xml version=\"1.0\"?><a/>", "root{?xml[version=1.0]{a/}}"},  // opens an element never closed
        {"<a x = \"1\" y=\"2\" stray z></a>", "root{a[x=1][y=2]}"},
        {"<a x=\"1></a>", "root{a}"},                         // missing quote ends the attributes
        {"<A><![cdata[x\r\n\ty]]></A>", "root{A(CD:x\\n \\t y)}"},
        {"<a><![CDATA[unterminated", "root{a(CD:unterminated\\n )}"},
        {"</a></b><c/>", "root{c/}"},                         // surplus end tags stay at the top
        {"x <y", "root(y)"},                                  // a "<" without ">" is skipped
        {"just text", "root(just text)"},
        {"<>", "root{}"},
    };
    for (const auto& c : cases) {
        // Declared outside the macro, whose statement has a scope of its own, so that the tree is
        // still there for the Shape check.
        std::unique_ptr<TXMLTree> t;
        ASSERT_NO_THROW(t = Parse(c.text)) << c.text;
        EXPECT_EQ(Shape(t.get()), c.shape) << c.text;
    }
}

TEST(XMLTree, ATextCutOffIsReportedAndBuildsTheSameTree) {
    struct Case {
        const char* text;
        const char* shape;  // of the root, the same as without the report
        // Counts elements whose end tag never came. A tag cut before its ">" is not among them but
        // sets cutTag: "<a><b x=\"1\" /><b x=\"" gives 1, for a alone, and true. Surplus end tags
        // do not take the count below 0.
        int openElements;
        bool cutTag;
    } cases[] = {
        {"<a x=\"1\"><b /></a>", "root{a[x=1]{b}}", 0, false},
        {"<a><b>t</b>", "root{a{b(t)}}", 1, false},                  // end tag missing
        {"<a><b><c/>", "root{a{b{c/}}}", 2, false},
        {"<a><b x=\"1\" /><b x=\"", "root{a(b x=\"){b[x=1]}}", 1, true},  // cut inside a tag
        {"<a/>\r\n<b y", "root(b y){a/}", 0, true},
        {"<a><![CDATA[half", "root{a(CD:half\\n )}", 1, true},       // cut inside a CDATA section
        {"</a></a><c/>", "root{c/}", 0, false},                        // surplus end tags are no cut
        {"x <y", "root(y)", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TXMLTree t;
        t.SetLinesText(c.text);
        t.Tokenize();
        t.BuildFromTokens();
        EXPECT_EQ(Shape(&t), c.shape);
        EXPECT_EQ(t.OpenElements(), c.openElements);
        EXPECT_EQ(t.CutTag(), c.cutTag);
        EXPECT_EQ(t.Incomplete(), c.openElements > 0 || c.cutTag);
        EXPECT_EQ(Shape(Parse(c.text).get()), c.shape) << "the static tokenizer builds the same tree";
    }
    // Reading a file reports the same; a whole file read after a cut one is whole again.
    QTemporaryDir dir;
    const QString path = dir.filePath("x.xml");
    // One tree serves both files, the cut one first, so a report left over from the first read
    // would fail the second.
    TXMLTree t;
    for (const auto& [text, incomplete] : {std::pair{"<a><b/>", true}, std::pair{"<a><b/></a>", false}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closing writes out the buffered bytes before the tree opens the same path.
        f.close();
        t.ReadFromFile(path);
        EXPECT_EQ(t.Incomplete(), incomplete) << text;
    }
}

TEST(XMLTree, TokenList) {
    TXMLTree t;
    t.SetLinesText("<a k=\"v\">\r\n  text here  \r\n<b/>\r\n</a>\r\n");
    TXMLTree::TokenizeXML(t.Lines);
    // Each token carries a prefix: OT for a start tag, ET for one closed by its own slash, CT for
    // an end tag and TX for text. Text loses its outer blanks, and the line breaks between tags
    // give no token.
    EXPECT_EQ(t.Lines, (std::vector<std::string>{"OT:a k=\"v\"", "TX:text here", "ET:b/", "CT:a"}));
}

TEST(XMLTree, CDATAWithLineBreakRoundTrips) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.xml");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<n><![CDATA[first\r\nsecond\tthird]]></n>\r\n");
    }
    TXMLTree t;
    t.ReadFromFile(path);
    ASSERT_EQ(t.NodeCount(), 1);
    // Reading makes the reverse change to the writer's: CR LF and tab become the backslash forms,
    // each with a blank behind it. Saving undoes this, so the file's content stays the same.
    EXPECT_EQ(t.FirstChild()->Text(), "first\\n second\\t third");
    t.SaveToFile(path);
    EXPECT_EQ(ReadAll(path), "<n>\r\n  <![CDATA[first\r\nsecond\tthird]]>\r\n</n>\r\n");
}

TEST(XMLTree, EmptyInputFailsWithListErrorAndLeavesAnEmptyRoot) {
    for (const char* text : {"", "   \r\n\t  \r\n"}) {
        TXMLTree t;
        // The old child shows that the tree is emptied before the missing first token raises the
        // error; a failed build does not leave the previous content behind.
        t.AddChild("old");
        t.SetLinesText(text);
        TXMLTree::TokenizeXML(t.Lines);
        try {
            t.BuildFromTokens();
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const galv::EListError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (0)");
        }
        EXPECT_EQ(t.Name(), "root");
        EXPECT_FALSE(t.HasChildren());
        EXPECT_EQ(t.NodeCount(), 0);
    }
    TXMLTree t;
    EXPECT_THROW(t.ReadFromFile("/nonexistent/dir/x.gvc"), galv::EStreamError);
}

TEST(XMLTree, DeeplyNestedInputIsFreedWithoutOverflow) {
    std::string text;
    // No tag is closed, so each element lies inside the one before it, 300000 levels deep.
    for (int i = 0; i < 300000; ++i) text += "<a>";
    auto t = Parse(text);
    EXPECT_EQ(t->NodeCount(), 300000);
    // Freeing is the point of the test: a destructor calling itself for each level could use up
    // the stack here.
    t.reset();
}
