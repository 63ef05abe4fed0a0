// The case file: a small XML document of the desktops, their rubrics and remedies.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <limits>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/util/xmltree.h"
#include "workspace/desktop/desktops.h"

namespace galv {

namespace {

// Case files are a few kilobytes; a larger file is no case file and is not read into memory.
constexpr qint64 kMaxCaseFileSize = 64 * 1024 * 1024;

// Never returns, so callers such as ReadInt need no result for the failing path.
[[noreturn]] void UnknownFormat() { throw ECaseFileError(Msg(MsgId::CaseUnknownFormat).toStdString()); }

// Accepts a whole decimal number in the int32 range and nothing around it. from_chars takes no
// plus sign, so one is removed first: "+5" gives 5, while "", "12a" and "3000000000" all reject
// the file.
int32_t ReadInt(const std::string& text) {
    std::string_view s = text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) UnknownFormat();
    return value;
}

std::string IntText(int32_t v) { return std::to_string(v); }

// One rubric of a case text, read whole before anything on a desktop changes.
struct TStagedRubric {
    TDesktopNodeRec Data;
    // Kept apart from GroupHist because a grouped rubric may have an empty history.
    bool Grouped = false;
    std::string GroupHist;
    std::vector<TDesktopNodeRec> Remedies;
};

struct TStagedDesktop {
    QString Name;
    std::vector<TStagedRubric> Rubrics;
};

struct TStagedCase {
    std::vector<TStagedDesktop> Desktops;
    bool DecodeErrors = false;
    bool Truncated = false;  // the text was cut off: what it held was read, the rest is missing
};

// Reads one R element. A result with RemId -1 means the remedy could not be matched to this
// repertory's catalogue; decodeError is then set and ReadRubric drops the remedy. A missing grade
// stays 0.
TDesktopNodeRec ReadRemedy(const TXMLNode& element, TDesktopRepertory& rep, bool& decodeError) {
    TDesktopNodeRec rec;
    rec.SymId = 0;
    rec.CatId = -1;
    rec.Weight = 0;
    rec.RemId = -1;
    std::string abbrev;
    for (const auto& a : element.Attributes()) {
        const std::string value = UnescapeCaseValue(a->Value);
        if (a->Name == "RID")
            rec.RemId = ReadInt(value);
        else if (a->Name == "RSN")
            abbrev = value;
        else if (a->Name == "RW")
            rec.Weight = ReadInt(value);
    }
    // Remedy numbers may differ between databases; the abbreviation decides.
    if (rec.RemId <= 0 || rec.RemId >= rep.RemedyCatalogueSize() || rep.RemedyAbbrev(rec.RemId) != abbrev) {
        // With RID 12 and RSN "abc", where remedy 12 is called something else here, the number of
        // "abc" is taken instead. Without an abbreviation there is nothing to search for, and a
        // result of 0 or below counts as not found.
        const int32_t found = abbrev.empty() ? -1 : rep.FindRemedyByAbbrev(abbrev);
        rec.RemId = found > 0 ? found : -1;
        if (rec.RemId == -1) decodeError = true;
    }
    return rec;
}

// Reads one S element with its remedies. Attributes may come in any order, unknown ones are
// ignored, and a missing one keeps the default set here or in TDesktopNodeRec. decodeError is only
// ever set, never cleared, so one flag can collect the errors of the whole case.
TStagedRubric ReadRubric(const TXMLNode& element, TDesktopRepertory& rep, bool& decodeError) {
    TStagedRubric r;
    r.Data.SymId = -1;
    r.Data.CatId = -1;
    r.Data.Weight = 0;
    r.Data.RemId = -1;
    for (const auto& a : element.Attributes()) {
        const std::string value = UnescapeCaseValue(a->Value);
        const std::string& name = a->Name;
        if (name == "SymName") {
            // A name that is not Base64 is not passed to the decryption. The rubric stays, with an
            // empty name, and the case is marked as partly decoded.
            if (IsBase64Text(value)) {
                r.Data.SymName = DecryptCaseString(value);
            } else {
                r.Data.SymName.clear();
                decodeError = true;
            }
        } else if (name == "SID") {
            r.Data.SymId = ReadInt(value);
        } else if (name == "CID") {
            r.Data.CatId = ReadInt(value);
            // A category number above this repertory's count has no statistics to refer to, so it
            // becomes unknown.
            if (r.Data.CatId > rep.CategoryCount()) r.Data.CatId = -1;
        } else if (name == "SymWeight") {
            r.Data.Weight = ReadInt(value);
        } else if (name == "SymFilter") {
            r.Data.SymFilter = value == "1";
        } else if (name == "SymNegFilter") {
            r.Data.SymNegFilter = value == "1";
        } else if (name == "FilterWeight") {
            r.Data.FilterWeight = ReadInt(value);
        } else if (name == "GroupHist") {
            // The attribute's presence makes the group, whatever its value; BuildCaseTree leaves
            // it out for ungrouped rubrics.
            r.Grouped = true;
            r.GroupHist = value;
        }
    }
    for (int32_t i = 0; i < element.ChildCount(); ++i) {
        const TXMLNode& child = *element.Child(i);
        if (child.Name() != "R") continue;  // anything else is no part of a rubric
        TDesktopNodeRec remedy = ReadRemedy(child, rep, decodeError);
        if (remedy.RemId == -1) continue;
        // A remedy is held once per rubric; a repeated one keeps the higher grade.
        bool repeated = false;
        for (auto& have : r.Remedies)
            if (have.RemId == remedy.RemId) {
                // Grades 1 and then 3 for the same remedy leave one entry of grade 3, at the place
                // of the first.
                have.Weight = std::max(have.Weight, remedy.Weight);
                repeated = true;
            }
        if (!repeated) r.Remedies.push_back(std::move(remedy));
    }
    return r;
}

// Turns the text into staged records without touching a desktop. It throws ECaseFileError when the
// structure is wrong, but only sets flags when names or remedies do not decode or the text was cut
// off, so the readable part still reaches ReadCase.
TStagedCase ParseCaseText(std::string_view text, TDesktopRepertory& rep) {
    TXMLTree tree;
    tree.SetLinesText(text);
    tree.Tokenize();
    try {
        tree.BuildFromTokens();
    } catch (const EListError&) {
        UnknownFormat();  // not a single token: an empty file
    }
    if (tree.ChildCount() == 0) UnknownFormat();
    const TXMLNode& header = *tree.Child(0);
    // The size is tested before front() is used, as the attribute list may be empty. The version's
    // value is not compared.
    if (header.Name() != "Galvorine" || header.Attributes().size() != 1 ||
        header.Attributes().front()->Name != "Version")
        UnknownFormat();

    TStagedCase result;
    result.Truncated = tree.Incomplete();
    int desktopNumber = 0;
    // The desktops are siblings of the header element, not its children, so the search starts at
    // the second top-level node.
    for (int32_t i = 1; i < tree.ChildCount(); ++i) {
        const TXMLNode& element = *tree.Child(i);
        if (element.Name() != "Desktop") continue;
        // Counts Desktop elements only, so other elements between them do not shift the number in
        // a fallback name.
        ++desktopNumber;
        if (element.Attributes().size() != 1) UnknownFormat();
        TStagedDesktop desktop;
        const TXMLAttribute& a = *element.Attributes().front();
        // An attribute other than DName is accepted, but its value is not used: the third desktop
        // would then get the standard name followed by 3.
        desktop.Name = a.Name == "DName"
                           ? cp1250::toUnicode(UnescapeCaseValue(a.Value))
                           : Msg(MsgId::DesktopStrategyName) + QLatin1Char(' ') + QString::number(desktopNumber);
        for (int32_t j = 0; j < element.ChildCount(); ++j) {
            const TXMLNode& child = *element.Child(j);
            if (child.Name() != "S") continue;
            desktop.Rubrics.push_back(ReadRubric(child, rep, result.DecodeErrors));
        }
        result.Desktops.push_back(std::move(desktop));
    }
    return result;
}

std::string ReadCaseFileBytes(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EStreamError(MsgFmt(MsgId::UiCannotOpenFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    // Tested before readAll, so an oversized file costs no memory.
    if (f.size() > kMaxCaseFileSize) UnknownFormat();
    QByteArray data = f.readAll();
    // readAll also returns what it got before an error. Without this test, a failed read would
    // look like a case that was cut off.
    if (f.error() != QFileDevice::NoError)
        throw EStreamError(MsgFmt(MsgId::UiCannotReadFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    return data.toStdString();
}

}  // namespace

// --- escaping and Base64 ---

std::string EscapeCaseValue(std::string_view value) {
    // Works byte by byte on code page text; UnescapeCaseValue reverses it.
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default:
            // The cast matters where char is signed: bytes from 0x80 up would be negative and be
            // taken for control characters. A tab becomes "&#9;", a byte such as 0xE9 passes
            // unchanged.
            if (static_cast<unsigned char>(c) < 0x20)
                out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
            else
                out += c;
        }
    }
    return out;
}

// Makes one pass from left to right and never looks at its own output again, so "&amp;lt;" gives
// "&lt;" and not "<".
std::string UnescapeCaseValue(std::string_view value) {
    if (value.find('&') == std::string_view::npos) return std::string(value);
    static const std::pair<std::string_view, char> kNamed[] = {
        {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(value.size());
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        bool done = false;
        for (const auto& [entity, c] : kNamed)
            if (value.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                done = true;
                break;
            }
        if (!done && value.substr(i, 2) == "&#") {
            size_t semi = value.find(';', i);
            unsigned code = 0;
            // At least one and at most three characters may stand between "&#" and the semicolon.
            // In "&#255;" the semicolon is 5 places after the ampersand, the furthest allowed.
            if (semi != std::string_view::npos && semi > i + 2 && semi - i <= 5) {
                auto [end, ec] = std::from_chars(value.data() + i + 2, value.data() + semi, code, 10);
                // The digits must fill the whole gap and fit one byte: "&#65;" gives "A", while
                // "&#300;" and "&#6x;" stay as written.
                if (ec == std::errc() && end == value.data() + semi && code < 256) {
                    out += static_cast<char>(code);
                    i = semi + 1;
                    done = true;
                }
            }
        }
        if (!done) out += value[i++];  // a lone ampersand stays as it was written
    }
    return out;
}

// Checks the form only, not what the text decodes to. "QQ==" passes; "QQ=" fails on its length and
// "Q=Q=" on the letter after the padding. Empty text passes.
bool IsBase64Text(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0) return false;  // only at the end
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/';
        if (!ok) return false;
    }
    return padding <= 2;
}

// --- writing ---

namespace {

// Fills the tree that ParseCaseText reads back: the header first, then one Desktop element each.
// With only set, just that desktop is written, and of it just the selected rubrics, each with all
// its remedies whether selected or not.
void BuildCaseTree(const TDesktops& desktops, const TDesktop* only, TXMLTree& tree) {
    TDesktopRepertory& rep = desktops.Repertory();
    tree.AddChild("Galvorine")->AddAttribute("Version", "1.00");
    for (int i = 0; i < desktops.Count(); ++i) {
        const TDesktop* desktop = desktops.Desktop(i);
        if (only && desktop != only) continue;
        TXMLNode* d = tree.AddChild("Desktop");
        d->AddAttribute("DName", EscapeCaseValue(cp1250::fromUnicode(desktop->Caption)));
        for (const auto& rubric : desktop->Rubrics) {
            if (only && !rubric->Selected) continue;
            const TDesktopNodeRec& r = rubric->Data;
            TXMLNode* s = d->AddChild("S");
            // Encrypted first and escaped second; ReadRubric undoes the two in reverse order.
            s->AddAttribute("SymName", EscapeCaseValue(EncryptCaseString(r.SymName)));
            s->AddAttribute("SID", IntText(r.SymId));
            s->AddAttribute("CID", IntText(r.CatId));
            s->AddAttribute("SymWeight", IntText(r.Weight));
            s->AddAttribute("SymFilter", r.SymFilter ? "1" : "0");
            s->AddAttribute("SymNegFilter", r.SymNegFilter ? "1" : "0");
            s->AddAttribute("FilterWeight", IntText(r.FilterWeight));
            if (const std::string* hist = desktops.GroupHistory(rubric.get()))
                s->AddAttribute("GroupHist", EscapeCaseValue(*hist));
            for (const auto& remedy : rubric->Children) {
                TXMLNode* rn = s->AddChild("R");
                rn->AddAttribute("RID", IntText(remedy->Data.RemId));
                // Stored beside the number so that ReadRemedy can find the remedy in a database
                // that numbers it differently.
                rn->AddAttribute("RSN", EscapeCaseValue(rep.RemedyAbbrev(remedy->Data.RemId)));
                rn->AddAttribute("RW", IntText(remedy->Data.Weight));
            }
        }
    }
}

}  // namespace

// Gives the same document as SaveCaseFile, but leaves the file name and the modified mark alone.
std::string TDesktops::SaveCaseText(const TDesktop* only) const {
    TXMLTree tree;
    BuildCaseTree(*this, only, tree);
    return tree.GetXMLText();
}

// Takes the current desktop, or the first when none is current. As it is passed as only,
// unselected rubrics are left out. The whole text is encrypted, on top of the names already
// encrypted in it.
std::string TDesktops::SaveDesktopToString() const {
    return EncryptCaseString(SaveCaseText(CurrentDesktop() ? CurrentDesktop() : Desktop(0)));
}

// The file is written before the patient store is asked, because StorePatientCase reads the bytes
// back from disk and removes the file once they are stored. An exception while saving leaves the
// modified mark as it was.
void TDesktops::SaveCaseFile(const QString& fileName, const TDesktop* desktop, bool keepModified,
                             TCaseSaveKind kind) {
    TXMLTree tree;
    BuildCaseTree(*this, desktop, tree);
    tree.SaveToFile(fileName);  // through a temporary file beside the target
    // A case the patient store refused or put off is in no record yet: it stays modified (and a
    // put-off one keeps its file for the next save).
    const bool stored = !IsPatientCaseFile(fileName) || StorePatientCase(fileName, kind) == TPatientCaseResult::Stored;
    // An ordinary file counts as stored. The autosave into temp.gvc passes keepModified, since the
    // user has not saved the case anywhere yet.
    if (!keepModified && stored) FCaseModified = false;
    UpdateCaption();
}

// --- reading ---

bool TDesktops::LoadCaseFile(const QString& fileName, TDesktop* desktop, bool select, bool keepName) {
    if (!FRepertory.IsOpen()) {
        ShowError(Msg(MsgId::RepertoryNotInitialized));
        return false;
    }
    if (!QFileInfo::exists(fileName)) {
        if (!desktop) {  // the case is emptied before anything is read
            FCaseModified = false;
            FCaseFileName.clear();
            ResetDesktops();
            UpdateCaption();
        }
        return true;
    }
    return ReadCase(ReadCaseFileBytes(fileName), desktop, select, keepName, fileName);
}

// Text has no file behind it, so the name passed on is empty and the next save of a case loaded
// this way asks for one.
bool TDesktops::LoadCaseText(std::string_view text, TDesktop* target, bool select, bool keepName) {
    return ReadCase(text, target, select, keepName, QString());
}

// Without a target the text replaces the whole case; with one, the rubrics of all its desktops are
// merged into that desktop.
bool TDesktops::ReadCase(std::string_view text, TDesktop* target, bool select, bool keepName, const QString& name) {
    if (!FRepertory.IsOpen()) {
        ShowError(Msg(MsgId::RepertoryNotInitialized));
        return false;
    }
    // Everything is read and checked first, so a bad file leaves the case as it was.
    TStagedCase staged = ParseCaseText(text, FRepertory);

    auto fill = [&](TDesktop* desktop, TStagedRubric& s, bool merge) {
        // When merging, a rubric the target already holds is skipped together with its remedies.
        // User-made rubrics, with a SymId of 0 or below, never match and are added each time.
        if (merge && desktop->HasRubric(s.Data.SymId)) return;
        TDesktopNode* rubric = desktop->AddRubric(s.Data);
        rubric->Selected = select;
        for (const TDesktopNodeRec& rec : s.Remedies) rubric->AddChild(rec)->Selected = select;
        // The group refers to its rubric by address, which stays the same while the desktop's list
        // grows. The history is moved out, so each staged rubric can be filled in only once.
        if (s.Grouped) FGroupedRubrics.push_back({rubric, std::move(s.GroupHist)});
    };

    if (!target) {
        FCaseModified = false;
        FCaseFileName.clear();
        ResetDesktops();
        for (size_t i = 0; i < staged.Desktops.size(); ++i) {
            TStagedDesktop& sd = staged.Desktops[i];
            // The first stored desktop goes into the one ResetDesktops leaves at index 0; stored
            // names are used from the second on.
            TDesktop* desktop = i == 0 ? Desktop(0) : AddDesktop(sd.Name);
            if (select) desktop->ClearSelection();
            for (TStagedRubric& s : sd.Rubrics) fill(desktop, s, false);
            SortDesktop(desktop);
        }
        NotifyChanged(nullptr);
    } else {
        if (select) target->ClearSelection();
        for (TStagedDesktop& sd : staged.Desktops)
            for (TStagedRubric& s : sd.Rubrics) fill(target, s, true);
        SortDesktop(target);
    }
    if (staged.Truncated || staged.DecodeErrors) {
        // What was read is only part of what the file holds (it was cut off, or remedies and names
        // did not decode here). The case keeps no file name, so neither a save nor the autosave
        // writes the part over the whole, and the user is asked where to save it. Set before the
        // message: the autosave may run while it is on screen.
        FCaseModified = true;
    } else if (!keepName) {
        // With keepName this is skipped. A case recovered from temp.gvc thus keeps the empty name
        // set above, and does not take the temporary file for its own.
        FCaseFileName = name;
        FCaseModified = false;
    }
    UpdateCaption();
    if (staged.DecodeErrors || staged.Truncated) {
        ShowError(Msg(MsgId::CaseDecodeErrors));
        if (Hooks.RaiseCompensationButton) Hooks.RaiseCompensationButton();
    }
    return true;
}

}  // namespace galv
