// galvtool's view of the browser's settings in a program folder: its galv.cfg sections, the used-source
// list of the open packs, pack registration, labels, the search history, the preview of a hit row, the
// toolbar and the query box typed into as a keyboard does.
// Commands that change something save as the browser does at the end of its run. Output UTF-8,
// tab-separated; errors are the browser's Slovak messages on stderr (exit 1).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTreeView>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <iostream>

#include "ground/messages/messages.h"
#include "galvtool/args.h"
#include "galvtool/command.h"
#include "galvtool/gui_input.h"
#include "materia_medica/browser/mmsession.h"
#include "materia_medica/browser/mmsourcesettings.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "storage/base/codepage.h"
#include "workspace/search/query.h"

namespace {

using namespace galv::mm;
using galv::Msg;
using galv::MsgId;
using galvtool::Number;
using galvtool::TakeFlag;
using galv::TStringMatrix;

// Only the DIR argument comes through here and is decoded in the local 8-bit encoding; queries,
// names, labels and keys are read as UTF-8. A relative folder is resolved against the current
// directory at once, so paths built from the result do not depend on it later.
QString Folder(const std::string& arg) { return QDir(QString::fromLocal8Bit(arg.c_str())).absolutePath(); }
std::string U8(const QString& s) { return s.toStdString(); }
// Pack texts are std::string in code page 1250, interface texts are QString. The two overloads let
// a printing line call U8 on either and get UTF-8, with the argument's type choosing the
// conversion.
std::string U8(const std::string& cp) { return galv::cp1250::toUtf8(cp); }

// Returns the exit code, so a command can end with "return Fail(...)". Callbacks store it in rc
// instead, which lets the command finish its output and still exit with 1.
int Fail(const QString& text) {
    std::cerr << text.toStdString() << '\n';
    return 1;
}

// A session of DIR; the main pack must open.
std::unique_ptr<TMMBrowserSession> Open(const std::string& dir) {
    // Throws rather than returning null, so callers use the session without a test. They keep the
    // pointer for the whole command, because packs, options and settings are all reached through
    // it.
    auto s = std::make_unique<TMMBrowserSession>(Folder(dir));
    if (!s->Packs.Main) throw std::runtime_error(Msg(MsgId::MMCannotOpenIndex).toStdString());
    return s;
}

int Save(TMMBrowserSession& s) {
    // Save hands back the names of what could not be written, and an empty list means success.
    // Several failures are joined into one message, so the caller sees a single exit code of 0 or
    // 1.
    const QStringList failed = s.Save();
    if (!failed.isEmpty()) return Fail(galv::MsgFmt(MsgId::MmdSettingsSaveFailed, {failed.join(QStringLiteral(", "))}));
    return 0;
}

const TSourcesInfo* Source(const TMMBrowserSession& s, int pack, int id) {
    // Gives null both for a pack that is not open and for an id the pack lacks. The result points
    // into the pack's own list, so it must not be kept beyond the session.
    const TDatabase* db = s.Packs.Pack(pack);
    if (db)
        for (const TSourcesInfo& src : db->Sources())
            if (src.SourceId == id) return &src;
    return nullptr;
}

void PrintSources(const TMMBrowserSession& s) {
    for (const TUsedSourceRec& r : s.Options.UsedSources) {
        // A used-source record can name a pack or source that is not found. It is still printed,
        // with the last two columns empty, so a line always has six columns.
        const TSourcesInfo* src = Source(s, r.PackIndex, r.SourceId);
        std::cout << r.PackIndex << '\t' << r.SourceId << '\t' << (r.Used ? 'Y' : 'N') << '\t' << r.Color << '\t'
                  << (src ? U8(src->ShortName) : std::string()) << '\t' << (src ? U8(src->Label) : std::string()) << '\n';
    }
}

GALV_COMMAND("mm-browser settings", "DIR",
             "the browser's sections of DIR/galv.cfg as read: KEY=VALUE of \"Search options\", then rect SLOT LEFT TOP "
             "WIDTH HEIGHT MAXIMIZED, history N TEXT and pack N folder|descriptor NAME PATH",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 1) throw galvtool::UsageError{"expected DIR"};
                 TMMBrowserSettings st;
                 // Reads galv.cfg directly without opening a session, so the settings can be
                 // listed even where the main pack would not open, and nothing is saved.
                 st.Load(galv::TIniFile(Folder(a[0]) + QStringLiteral("/galv.cfg")));
                 const TMMSearchOptions& o = st.Options;
                 const char* const styles[] = {"Collapsed", "Full Size", "Variable"};
                 // Holding the values as int lets one loop print them all; a true or false comes
                 // out as 1 or 0.
                 const std::pair<const char*, int> keys[] = {
                     {"Single Materia Medica number", o.SingleSourceId}, {"Display single Materia Medica", o.DisplaySingle},
                     {"Search type", o.MatchAllWords},                   {"Must be in the same paragraph", o.SameParagraph},
                     {"Must be in the same sentence", o.SameSentence},   {"Group by remedies", o.GroupByRemedies},
                     {"Use synonyms", o.UseSynonyms},                    {"Pouzivat diakritiku", o.UseDiacritics},
                     {"SingleCustomMMPack", o.SingleMMPack},             {"All letters uppercase", o.AllUpperCase},
                     {"First letter uppercase", o.FirstUpperCase},       {"Exact match", o.ExactMatch}};
                 for (const auto& [key, value] : keys) std::cout << key << '=' << value << '\n';
                 // The clamp keeps the index inside the three names. A stored 7 prints as Variable
                 // and a stored -1 as Collapsed, so this line does not reveal an out-of-range
                 // number.
                 std::cout << "Page control style=" << styles[std::clamp(st.PageControlStyle, 0, 2)] << '\n';
                 for (int slot = 0; slot < static_cast<int>(st.WindowRects.size()); ++slot) {
                     const TWindowRectRec r = st.GetWindowRect(slot);
                     std::cout << "rect\t" << slot << '\t' << r.Left << '\t' << r.Top << '\t' << r.Width << '\t' << r.Height
                               << '\t' << (r.Maximized ? 1 : 0) << '\n';
                 }
                 for (int i = 0; i < st.History.size(); ++i) std::cout << "history\t" << i << '\t' << U8(st.History[i]) << '\n';
                 for (size_t i = 0; i < st.CustomPacks.size(); ++i) {
                     const TCustomMMPackData& p = st.CustomPacks[i];
                     // An empty descriptor is what marks a folder pack. The same test picks the
                     // last column, so the path printed belongs to the kind named before it.
                     const bool folder = p.Descriptor.isEmpty();
                     std::cout << "pack\t" << i << '\t' << (folder ? "folder" : "descriptor") << '\t' << U8(p.Name) << '\t'
                               << U8(folder ? p.Folder : p.Descriptor) << '\n';
                 }
                 return 0;
             });

GALV_COMMAND("mm-browser sources", "DIR [--install]",
             "the used-source list as the browser's creation makes it (--install: and after the installer's "
             "hand-over files, saved then): PACK SOURCEID Y|N COLOUR SHORTNAME LABEL",
             [](const galvtool::Args& args) -> int {
                 // TakeFlag works on a copy because the arguments come in const. The flag has to
                 // be out of the list before the size test, which counts DIR alone.
                 galvtool::Args a = args;
                 const bool install = TakeFlag(a, "--install");
                 if (a.size() != 1) throw galvtool::UsageError{"expected DIR"};
                 auto s = Open(a[0]);
                 int rc = 0;
                 // An invalid pack met during the hand-over only sets rc. The list is still
                 // printed and saved, and the command exits with 1 afterwards.
                 if (install) s->RunHandOver([&rc] { rc = Fail(Msg(MsgId::MMPackInvalid)); });
                 PrintSources(*s);
                 // Without --install nothing is written, as plain listing must leave the folder as
                 // it is. A failed save returns 1 at once; otherwise rc carries the result of the
                 // hand-over.
                 if (install && Save(*s) != 0) return 1;
                 return rc;
             });

GALV_COMMAND("mm-browser set-sources", "DIR PACK:SOURCEID[:Y|N[:COLOUR]]...",
             "replaces the used-source list as the options dialog's OK does: the given sources first in the given "
             "order (Y and no colour unless given), the others after them as they were; PACK -1 is the main pack",
             [](const galvtool::Args& a) -> int {
                 if (a.size() < 2) throw galvtool::UsageError{"expected DIR and at least one PACK:SOURCEID"};
                 auto s = Open(a[0]);
                 // The list starts out whole in rest, and each named source moves from there to
                 // list. With A B C D in use and C A given, list becomes C A, rest keeps B D, and
                 // the result is C A B D.
                 std::vector<TUsedSourceRec> rest = s->Options.UsedSources, list;
                 for (size_t i = 1; i < a.size(); ++i) {
                     const QStringList parts = QString::fromStdString(a[i]).split(QLatin1Char(':'));
                     if (parts.size() < 2 || parts.size() > 4) throw galvtool::UsageError{"bad entry: " + a[i]};
                     // The record is built afresh, not copied from the old one. Naming a source
                     // without a colour therefore drops the colour it had; only sources left
                     // unnamed keep their settings.
                     TUsedSourceRec r;
                     r.PackIndex = Number(parts[0].toStdString());
                     r.SourceId = Number(parts[1].toStdString());
                     // The optional parts are told by their count: 0:12 has two, 0:12:N three and
                     // 0:12:N:255 four. A colour can thus be given only after an explicit Y or N.
                     if (parts.size() > 2) {
                         if (parts[2] != QLatin1String("Y") && parts[2] != QLatin1String("N"))
                             throw galvtool::UsageError{"Y or N expected: " + a[i]};
                         r.Used = parts[2] == QLatin1String("Y");
                     }
                     if (parts.size() > 3) r.Color = Number(parts[3].toStdString());
                     const auto at = std::find_if(rest.begin(), rest.end(), [&](const TUsedSourceRec& e) {
                         return e.PackIndex == r.PackIndex && e.SourceId == r.SourceId;
                     });
                     if (at == rest.end()) throw galvtool::UsageError{"no such source (or given twice): " + a[i]};
                     // Erasing the match is what catches repeats: a second entry for the same pack
                     // and source no longer finds it in rest and ends in the error above. It also
                     // keeps the source from appearing twice in the joined list.
                     rest.erase(at);
                     list.push_back(r);
                 }
                 list.insert(list.end(), rest.begin(), rest.end());
                 // OK is refused while no used source can be displayed.
                 const bool shown = std::any_of(list.begin(), list.end(), [&](const TUsedSourceRec& r) {
                     // One record has to pass all three conditions: marked used, found in its
                     // pack, and displayable. A used record whose source is missing does not
                     // count.
                     const TSourcesInfo* src = Source(*s, r.PackIndex, r.SourceId);
                     return r.Used && src && src->Displayable;
                 });
                 // Refusal comes before the session's list is replaced and before any save, so the
                 // stored settings stay as they were.
                 if (!shown) return Fail(Msg(MsgId::MmdOnlyHidden));
                 // Must precede PrintSources, which reads the session's list and not the local
                 // one.
                 s->Options.UsedSources = list;
                 PrintSources(*s);
                 return Save(*s);
             });

GALV_COMMAND("mm-browser label", "DIR PACK SOURCEID TEXT", "gives a source its label, as the options dialog does",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 4) throw galvtool::UsageError{"expected DIR PACK SOURCEID TEXT"};
                 auto s = Open(a[0]);
                 TDatabase* db = s->Packs.Pack(Number(a[1]));
                 const int id = Number(a[2]);
                 // Source() returns a const pointer, so the label needs its own search through the
                 // editable list. An unknown pack and an unknown id both leave src null and give
                 // the same error.
                 TSourcesInfo* src = nullptr;
                 if (db)
                     for (TSourcesInfo& x : db->SourcesForEdit())
                         if (x.SourceId == id) src = &x;
                 if (!src) throw galvtool::UsageError{"no such source"};
                 // The argument is UTF-8 while labels are kept in code page 1250, the form U8
                 // expects when the label is printed below.
                 src->Label = galv::cp1250::fromUtf8(a[3]);
                 // Saving has to come before printing, since the label is read back afterwards to
                 // show the form it was saved in. The result is kept in rc so the label is printed
                 // even if the save failed.
                 const int rc = Save(*s);
                 std::cout << U8(src->Label) << '\n';  // as saved: a ';' became ','
                 return rc;
             });

GALV_COMMAND("mm-browser register", "DIR NAME PATH",
             "registers a folder pack or a .mmd descriptor pack as the registration dialog does; prints its index",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 3) throw galvtool::UsageError{"expected DIR NAME PATH"};
                 auto s = Open(a[0]);
                 if (!s->RegisterCustomPack(QString::fromStdString(a[1]), ConfirmedPackPath(QString::fromStdString(a[2]))))
                     return Fail(Msg(MsgId::MMPackInvalid));
                 // The new pack is the last one, so its index is the count less one: registering a
                 // third pack prints 2. A refused registration has already returned above, without
                 // saving.
                 std::cout << s->Packs.Custom.size() - 1 << '\n';
                 return Save(*s);
             });

GALV_COMMAND("mm-browser unregister", "DIR INDEX", "removes registered pack INDEX (the later ones move down)",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected DIR INDEX"};
                 auto s = Open(a[0]);
                 const int index = Number(a[1]);
                 // The index is checked before removal against the registered packs, counted from
                 // 0: with two packs only 0 and 1 pass. Since later packs move down, a script
                 // removing several should start with the highest index.
                 if (index < 0 || static_cast<size_t>(index) >= s->Settings.CustomPacks.size())
                     throw galvtool::UsageError{"no registered pack " + a[1]};
                 s->RemoveCustomPack(index);
                 return Save(*s);
             });

GALV_COMMAND("mm-browser history", "DIR QUERY...",
             "adds the queries to the search history in order as searches do; prints the history: N TEXT",
             [](const galvtool::Args& a) -> int {
                 if (a.size() < 2) throw galvtool::UsageError{"expected DIR and queries"};
                 auto s = Open(a[0]);
                 // All queries go into the history in memory first and are saved once at the end,
                 // so the printed list shows the state after the last one.
                 for (size_t i = 1; i < a.size(); ++i) AddToSearchHistory(s->Settings.History, QString::fromStdString(a[i]));
                 for (int i = 0; i < s->Settings.History.size(); ++i)
                     std::cout << i << '\t' << U8(s->Settings.History[i]) << '\n';
                 return Save(*s);
             });

// The preview and the toolbar are the windows themselves, painted nowhere.
QCoreApplication* MakeApplication(int& argc, char** argv, const galvtool::Args& a) {
    // Here the arguments still begin with the command's own words, so a[1] is the subcommand,
    // whereas inside a command a[0] is DIR. Null is returned for commands that create no widgets;
    // a new command that opens a window has to be added to this test.
    if (a.size() < 2 || a[0] != "mm-browser" || (a[1] != "preview" && a[1] != "toolbar" && a[1] != "type")) return nullptr;
    // The platform is chosen when QApplication is constructed, so the variable must be set before
    // that. A value already in the environment is kept, which allows running on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform's notes about the invisible window are no output of the command.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << '\n';
    });
    // QApplication keeps the reference to argc and uses argv later, so both must live as long as
    // the application object.
    return new QApplication(argc, argv);
}
// The comma expression adds the maker while static objects are initialised and then yields true.
// The constant exists only to have that call made.
const bool kMakerAdded = (galvtool::applicationMakers().push_back(&MakeApplication), true);

// Search errors go to stderr as plain lines in place of a dialog. Unlike the rc callbacks
// elsewhere, this does not change the exit code.
struct TQuietHost : TMMSearchHost {
    void ShowError(const QString& text) override { std::cerr << text.toStdString() << '\n'; }
};

GALV_COMMAND("mm-browser preview", "DIR QUERY ROW [--grouped] [--full]",
             "searches and opens the preview of hit-list row ROW (from 1): tab PACK SOURCEID TAG CAPTION per tab, "
             "then the shown text (marked, or --full)",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 const bool grouped = TakeFlag(a, "--grouped"), full = TakeFlag(a, "--full");
                 if (a.size() != 3) throw galvtool::UsageError{"expected DIR QUERY ROW"};
                 const int row = Number(a[2]);
                 auto s = Open(a[0]);
                 // The search is run here without the main window, so the command prepares what
                 // RunSearch works with itself: the index of each open pack, a host for errors and
                 // the search state.
                 for (TDatabase* p : s->Packs.All()) p->InitIndex();
                 TQuietHost host;
                 TMMSearchState state;
                 state.Host = &host;
                 state.UserPackRegistered = !s->Packs.Custom.empty();
                 TResultList results;
                 const TSearchOutcome out =
                     RunSearch(s->Packs, state, galv::QueryFromText(QString::fromStdString(a[1])), results);
                 if (!out.Found) return Fail(Msg(MsgId::MMNothingFound));
                 TResultGrids grids;
                 FillResultGrids(s->Packs, results, 0, true, grids);
                 // The same !grouped value must be passed here and to PreviewRowOf below, or the
                 // row number would be looked up in a list of another shape.
                 const TStringMatrix visible = VisibleGrid(grids, !grouped);
                 // Row 0 of the grid is the heading. With a RowCount of 5 there are four hits,
                 // rows 1 to 4 are accepted, and 0 and 5 are refused.
                 if (row < 1 || row >= visible.RowCount())
                     throw galvtool::UsageError{"the list has " + std::to_string(visible.RowCount() - 1) + " rows"};
                 // The host holds references and pointers into the session and to rc. Both are
                 // declared before the preview and so outlive it; keep that order when moving
                 // lines.
                 TPreviewForm::THost h;
                 h.Pack = [&s](int i) { return s->Packs.Pack(i); };
                 h.UsedSources = &s->Options.UsedSources;
                 h.Settings = &s->Settings;
                 int rc = 0;
                 h.ShowMessage = [&rc](const QString& t) { rc = Fail(t); };
                 TPreviewForm preview(std::move(h));
                 preview.OpenPreview(PreviewRowOf(visible, !grouped, results, row));
                 // When the preview could not be opened, its window title serves as the error
                 // text.
                 if (!preview.Available()) return Fail(preview.windowTitle());
                 // Clicking the button runs the form's own handler, so the text read below is what
                 // a user would get by switching to the full display.
                 if (full) preview.FullDisplayToolBar->click();
                 const std::vector<TUsedSourceRec>& used = s->Options.UsedSources;
                 // Qt takes a single & in a tab caption as a shortcut mark, so a literal one is
                 // written doubled. Undoing that prints "A && B" as "A & B".
                 for (int t = 0; t < preview.TabCount(); ++t)
                     std::cout << "tab\t" << preview.TabPackIndex(t) << '\t' << preview.TabSourceId(t) << '\t'
                               << GetSourceColor(used, preview.TabSourceId(t), preview.TabPackIndex(t)) << '\t'
                               << U8(preview.PreviewPageControl->tabText(t).replace(QStringLiteral("&&"), QStringLiteral("&"))) << '\n';
                 std::cout << U8(preview.PreviewMemo->toPlainText()) << '\n';
                 return rc;
             });

}  // namespace

namespace {

// One field of a line: tabs and line breaks of a text would split it.
std::string Field(const QString& text) {
    QString t = text;
    // A carriage return is removed, not replaced, so a Windows line break gives one space:
    // "a\r\nb" becomes "a b".
    t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    return t.toStdString();
}

GALV_COMMAND("mm-browser toolbar", "DIR",
             "the browser's toolbar once DIR's settings are read, one line per control in toolbar order: "
             "OBJECTNAME CAPTION CHECKED ENABLED HINT SHOWN (the query box's caption is its text; the diacritics "
             "button is shown only once the packs' lists allow it)",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 1) throw galvtool::UsageError{"expected DIR"};
                 TMMBrowserHooks hooks;
                 hooks.ReadOnlySettings = true;
                 int rc = 0;
                 hooks.ShowError = [&rc](const QString& t) { rc = Fail(t); };
                 // The hooks are moved into the form, so they must be filled in before this line.
                 // Their callback refers to rc, which is declared earlier and outlives the form.
                 TMainMMForm form(Folder(a[0]), std::move(hooks));
                 for (QAction* action : form.MMToolbar->actions()) {
                     QWidget* w = form.MMToolbar->widgetForAction(action);
                     // An action with no widget on the toolbar has nothing to report and gets no
                     // line.
                     if (!w) continue;
                     QString caption;
                     bool checked = false;
                     // The caption depends on the kind of widget: the current text for a combo
                     // box, the button text for a tool button. Anything else is listed with an
                     // empty caption and 0 for checked.
                     if (auto* box = qobject_cast<QComboBox*>(w)) caption = box->currentText();
                     if (auto* button = qobject_cast<QToolButton*>(w)) {
                         caption = button->text();
                         checked = button->isChecked();
                     }
                     // SHOWN is taken from the action because the form is never shown here, and a
                     // widget's own isVisible would be false for each control.
                     std::cout << Field(w->objectName()) << '\t' << Field(caption) << '\t' << (checked ? 1 : 0) << '\t'
                               << (w->isEnabled() ? 1 : 0) << '\t' << Field(w->toolTip()) << '\t'
                               << (action->isVisible() ? 1 : 0) << '\n';
                 }
                 return rc;
             });

}  // namespace

namespace {

GALV_COMMAND("mm-browser type", "DIR TEXT [KEY...]",
             "opens the browser on DIR, clicks into the query box, types TEXT and presses the KEYs (Qt names or "
             "sequences: Return, F5, Down, Ctrl+C) through the window system, as a keyboard does; prints picker "
             "when a remedy picker opened (it is cancelled), info TEXT for a message, then the count line, the hit "
             "list as mm-browser hits prints it, the current row (from 1, 0 for none), preview REMEDY when a "
             "preview shows and the remedy tree's current node. galv.cfg is not written",
             [](const galvtool::Args& a) -> int {
                 if (a.size() < 2) throw galvtool::UsageError{"expected DIR TEXT [KEY...]"};
                 TMMBrowserHooks hooks;
                 hooks.ReadOnlySettings = true;
                 int rc = 0;
                 hooks.ShowError = [&rc](const QString& t) { rc = Fail(t); };
                 hooks.ShowInfo = [](const QString& t) { std::cout << "info\t" << Field(t) << '\n'; };
                 // Answers the file question with false, as a cancelled dialog would. Like the Run
                 // callbacks below, it stands in for a dialog that would wait for a user and stop
                 // the command.
                 hooks.ChooseResultsFile = [](QString&, bool) { return false; };
                 TMainMMForm form(Folder(a[0]), std::move(hooks));
                 // Exits with 1 even if no error callback has set rc, since there is nothing to
                 // search.
                 if (!form.Packs().Main) return 1;
                 // The dialog callbacks are set before the form is shown and any key is sent,
                 // because a key may open one of these dialogs. "picker" is printed at that
                 // moment, so it comes before the count line.
                 form.RunRemedyPicker = [](TSelectRemedyForm& picker) {
                     std::cout << "picker\n";
                     picker.reject();
                 };
                 form.RunOptionsDialog = [](TMMOptionsForm&) { return false; };
                 form.RunSuggestions = [](TSuggestionsForm& f) { f.reject(); };
                 form.FormShow();
                 // Keys go to the active window, so typing cannot start until the form has become
                 // active.
                 if (!galvtool::ShowActive(&form)) return Fail(QStringLiteral("the browser does not become active"));
                 // The click puts the keyboard focus into the query box; the keys that follow go
                 // wherever the focus is.
                 galvtool::ClickInto(form.SearchComboBox);
                 if (!galvtool::TypeKeys(QString::fromStdString(a[1]))) return Fail(QStringLiteral("no window has the keyboard"));
                 // The keys are pressed one by one after the whole TEXT, in the order given, so
                 // Return acts on the finished query and a Down after it on what Return left.
                 for (size_t i = 2; i < a.size(); ++i)
                     if (!galvtool::PressKey(QString::fromStdString(a[i])))
                         throw galvtool::UsageError{"unknown key " + a[i] + " (or no window has the keyboard)"};
                 // Lets events still queued by the last key run, so that the labels, list and tree
                 // read below show their final state.
                 QApplication::processEvents();
                 std::cout << "count\t" << Field(form.SearchTimeLabel->text()) << '\n';
                 if (form.ResultsShown()) {
                     const TStringMatrix& shown = form.HitList();
                     const bool ungrouped = form.Ungrouped();
                     // Starts at 0 to print the heading row as well. The extra FindGroupRow column
                     // is added only to hit rows of the ungrouped list, so the heading is one
                     // column shorter there.
                     for (int r = 0; r < shown.RowCount(); ++r) {
                         for (int c = 0; c < ShownColumns(ungrouped); ++c)
                             std::cout << (c ? "\t" : "") << U8(shown.Cells(c, r));
                         if (ungrouped && r > 0) std::cout << '\t' << FindGroupRow(shown, true, r);
                         std::cout << '\n';
                     }
                     // The view counts hits from 0 without the heading, the matrix has the heading
                     // as row 0. Adding 1 makes them agree: view row 2 prints as 3, and 0 is left
                     // free to mean no current row.
                     const QModelIndex current = form.StringGrid1->currentIndex();
                     std::cout << "row\t" << (current.isValid() ? current.row() + 1 : 0) << '\n';
                 }
                 // Both tests are needed: Preview() may be null, and a preview that exists may be
                 // hidden.
                 if (form.Preview() && form.Preview()->isVisible()) std::cout << "preview\t" << Field(form.Preview()->windowTitle()) << '\n';
                 // With no current node the index is invalid and its data converts to an empty
                 // string, so the node line is still printed, with nothing after the tab.
                 std::cout << "node\t" << Field(form.RemedyTree->currentIndex().data().toString()) << '\n';
                 return rc;
             });

}  // namespace
