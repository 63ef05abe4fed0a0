/*
 * Shows the text of a remedy for one hit-list row, with a tab for each source. OpenPreview
 * collects candidate sources, BuildPreviewTabs turns the usable ones into tabs, and
 * PreviewPageControlChange renders the current tab. FTabs runs parallel to the tab bar, so a tab's
 * index finds its source and pack. FSourceId tells the two modes apart: -1 means a grouped row,
 * whose source comes from the current tab, and another value means a row of one source. Packs, row
 * stepping, deletion and highlighting are reached through the host's callbacks.
 */
#include "materia_medica/ui/mmpreviewform.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "toolkit/icons.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/browser/mmsourcesettings.h"
#include "materia_medica/ui/mmrender.h"
#include "storage/base/codepage.h"
#include "storage/base/usertext.h"
#include "storage/gui/formfont.h"
#include "toolkit/waitcursor.h"

namespace galv::mm {
namespace {
// Most characters that the copy key may take from the text; 1000 still pass, 1001 do not.
constexpr int kCopyLimit = 1000;
}  // namespace

TPreviewForm::TPreviewForm(THost host, QWidget* parent) : QDialog(parent), FHost(std::move(host)) {
    SetDesktopFont(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* bar = new QToolBar(this);
    auto tool = [&](TIcon icon, MsgId hint) {
        auto* b = new QToolButton(bar);
        b->setIcon(TIcons::Icon(icon));
        b->setToolTip(Msg(hint));
        bar->addWidget(b);
        return b;
    };
    FullDisplayToolBar = tool(TIcon::Text, MsgId::MmdPreviewFull);
    FullDisplayToolBar->setCheckable(true);
    SearchToolBar = tool(TIcon::Search, MsgId::MmdPreviewFind);
    FindNextToolBar = tool(TIcon::FindNext, MsgId::MmdPreviewFindNext);
    PrevRemedyButton = tool(TIcon::Back, MsgId::MmdPreviewPrev);
    NextRemedyButton = tool(TIcon::Forward, MsgId::MmdPreviewNext);
    DeleteResultButton = tool(TIcon::Delete, MsgId::MmdPreviewDelete);
    PreviewPageControl = new QTabBar(this);
    PreviewPageControl->setExpanding(false);
    PreviewMemo = new QTextEdit(this);
    PreviewMemo->setReadOnly(true);
    PreviewMemo->setLineWrapMode(QTextEdit::WidgetWidth);
    // The text view holds the focus and would handle key presses itself, so eventFilter has to see
    // them first.
    PreviewMemo->installEventFilter(this);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(bar);
    all->addWidget(PreviewPageControl);
    all->addWidget(PreviewMemo, 1);
    all->addWidget(StatusBar);
    resize(600, 500);

    connect(FullDisplayToolBar, &QToolButton::clicked, this, [this] { FullDisplayToolBarClick(); });
    connect(SearchToolBar, &QToolButton::clicked, this, [this] { SearchToolBarClick(); });
    connect(FindNextToolBar, &QToolButton::clicked, this, [this] { FindNext(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] { FindNext(); });
    // The text passed in is the preset. Cancel leaves it unchanged, and an empty entry also
    // returns false, so the caller keeps its earlier search text.
    AskFindText = [this](QString& text) {
        bool ok = false;
        const QString t = QInputDialog::getText(this, Msg(MsgId::MmdPreviewFind), QString(), QLineEdit::Normal, text, &ok);
        if (ok) text = t;
        return ok && !t.isEmpty();
    };
    // Moves the host to the neighbouring hit, then asks again whether it stands on the first or
    // last row.
    auto step = [this](bool next) {
        QToolButton* b = next ? NextRemedyButton : PrevRemedyButton;
        if (!b->isEnabled()) return;
        const auto& go = next ? FHost.GotoNextHitRemedy : FHost.GotoPreviousHitRemedy;
        if (go) go();
        UpdateNavigationButtons();
    };
    connect(PrevRemedyButton, &QToolButton::clicked, this, [step] { step(false); });
    connect(NextRemedyButton, &QToolButton::clicked, this, [step] { step(true); });
    connect(DeleteResultButton, &QToolButton::clicked, this, [this] { DeleteResultButtonClick(); });
    // The shortcuts click the buttons, and a disabled button ignores click(), so Alt+P does
    // nothing on the first row.
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), this), &QShortcut::activated, PrevRemedyButton, &QToolButton::click);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), this), &QShortcut::activated, NextRemedyButton, &QToolButton::click);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this), &QShortcut::activated, this,
            [this] { DeleteResultButtonClick(); });
    // The tab bar also signals while tabs are being removed. OpenPreview empties FTabs first, so
    // those signals do not start a render.
    connect(PreviewPageControl, &QTabBar::currentChanged, this, [this](int) {
        if (!FTabs.empty()) PreviewPageControlChange();
    });
    if (!FHost.ShowMessage)
        FHost.ShowMessage = [](const QString& t) { Prompt().Error(t); };
}

// An ungrouped row names one source by its listed title and short name. A grouped row lists only
// the remedy, so its sources are gathered from the results.
TPreviewRow PreviewRowOf(const TStringMatrix& visible, bool ungrouped,
                         const TResultList& results, int row) {
    TPreviewRow r;
    r.Remedy = visible.Cells(0, row);
    r.Grouped = !ungrouped;
    if (ungrouped) {
        r.PackIndex = FindGroupRow(visible, true, row);
        r.SourceTitle = visible.Cells(1, row);
        r.ShortName = visible.Cells(2, row);
        return r;
    }
    // Both sides are compared in capitals, so "Acon." and "ACON." match. Several records may
    // match, and repeated sources stay in the list; BuildPreviewTabs drops them.
    const std::string upper = cp1250::toUpper(r.Remedy);
    for (const TResultIndex& res : results) {
        if (cp1250::toUpper(res.Abbrev) != upper) continue;
        // The shorter list sets the limit: three source ids with two pack indexes give two pairs.
        for (int32_t i = 0; i < res.SourceIds.Count() && i < res.PackIndexes.Count(); ++i)
            r.HitSources.push_back({res.SourceIds.Items(i), res.PackIndexes.Items(i)});
    }
    return r;
}

int TPreviewForm::TabCount() const { return static_cast<int>(FTabs.size()); }
// The tab must lie in 0 to TabCount() - 1; at() throws std::out_of_range otherwise.
int TPreviewForm::TabSourceId(int tab) const { return FTabs.at(static_cast<size_t>(tab)).first; }
int TPreviewForm::TabPackIndex(int tab) const { return FTabs.at(static_cast<size_t>(tab)).second; }

void TPreviewForm::ShowOnly() {
    if (!isVisible()) show();
}

// Clears what the last row left behind, collects the candidate sources and then builds the tabs.
// It ends in the "not available" state when the row's source is not found or not displayable, or
// when there are no candidates.
void TPreviewForm::OpenPreview(const TPreviewRow& row) {
    TWaitCursor wait;
    PreviewMemo->clear();
    FTabs.clear();
    FTabSourceIds.clear();
    FTabPackIndexes.clear();
    FReturnLine.clear();
    FRemedy = row.Remedy;  // ungrouped rows too: the preview never shows the previous remedy
    setWindowTitle(cp1250::toUnicode(row.Remedy));
    FAvailable = true;
    // Hides the tabs and the text but still shows the window, with the reason added to the remedy
    // in its title. FTabs is already empty here, so removing the tabs renders nothing.
    auto notAvailable = [this] {
        FAvailable = false;
        PreviewPageControl->hide();
        PreviewMemo->hide();
        while (PreviewPageControl->count() > 0) PreviewPageControl->removeTab(0);
        setWindowTitle(windowTitle() + Msg(MsgId::MmdPreviewNotAvailable));
        ShowOnly();
    };
    if (!row.Grouped) {
        TDatabase* db = FHost.Pack ? FHost.Pack(row.PackIndex) : nullptr;
        // Title and short name must both match; if several sources do, the last one counts.
        const TSourcesInfo* found = nullptr;
        if (db)
            for (const TSourcesInfo& s : db->Sources())
                if (s.Author == row.SourceTitle && s.ShortName == row.ShortName) found = &s;
        if (!found) return notAvailable();
        // Stored before the displayable test, so SourceId() and PackIndex() name the row's source
        // even when its text may not be shown.
        FPackIndex = row.PackIndex;
        FSourceId = found->SourceId;
        if (!found->Displayable) return notAvailable();
        TMMData data;
        // For a row of one source these ids only decide whether there is anything to show; the
        // single tab is built from FSourceId.
        db->FillMMData(row.Remedy, data, 0, true);
        for (int id : data.SourceIds) {
            FTabSourceIds.push_back(id);
            FTabPackIndexes.push_back(row.PackIndex);
        }
    } else {
        // Marks the grouped mode for the tabs, the rendering and the deletion.
        FSourceId = -1;
        FPackIndex = -1;
        for (const auto& [id, pack] : row.HitSources) {
            FTabSourceIds.push_back(id);
            FTabPackIndexes.push_back(pack);
        }
    }
    // Each row opens with the marked text. setChecked() does not emit clicked(), so this starts no
    // render of its own.
    FullDisplayToolBar->setChecked(false);
    if (FTabSourceIds.empty()) return notAvailable();
    // A row that was not available may have hidden both widgets.
    PreviewPageControl->show();
    PreviewMemo->show();
    ShowOnly();
    UpdateNavigationButtons();
    BuildPreviewTabs();
    PreviewMemo->setFocus();
}

// Needs FSourceId, FPackIndex and the candidate lists set by OpenPreview. Fills the tab bar and
// FTabs together, selects the first tab and renders it.
void TPreviewForm::BuildPreviewTabs() {
    if (FHost.ApplyMemoFont) FHost.ApplyMemoFont(PreviewMemo);
    const std::vector<TUsedSourceRec> none;
    const std::vector<TUsedSourceRec>& used = FHost.UsedSources ? *FHost.UsedSources : none;
    // Adding, removing and selecting tabs would each signal a change while FTabs is half built.
    // With signals blocked, the text is rendered once, by the call at the end.
    const QSignalBlocker block(PreviewPageControl);
    while (PreviewPageControl->count() > 0) PreviewPageControl->removeTab(0);
    FTabs.clear();
    auto addTab = [&](TDatabase& db, int id, int pack) {
        // A label such as "Boericke & Tafel" shows its '&' rather than underlining the next letter.
        const int i = PreviewPageControl->addTab(EscapeMenuCaption(cp1250::toUnicode(db.GetSourceLabel(id))));
        const int color = GetSourceColor(used, id, pack);
        // Here -1 means that the source has no colour of its own, and its caption is black.
        PreviewPageControl->setTabTextColor(i, color == -1 ? QColor(Qt::black) : WindowsColor(color));
        FTabs.push_back({id, pack});
    };
    if (FSourceId == -1) {
        for (size_t k = 0; k < FTabSourceIds.size(); ++k) {
            const int id = FTabSourceIds[k], pack = FTabPackIndexes[k];
            TDatabase* db = FHost.Pack ? FHost.Pack(pack) : nullptr;
            // Source ids repeat across packs: used and displayable are asked of the candidate's own pack.
            if (!db || !IsSourceUsed(used, id, pack) || !db->IsSourceDisplayable(id)) continue;
            // Source and pack are compared together: source 7 of pack 0 listed twice gives one
            // tab, while source 7 of pack 1 gets another.
            if (std::find(FTabs.begin(), FTabs.end(), std::make_pair(id, pack)) != FTabs.end()) continue;
            addTab(*db, id, pack);
        }
    } else if (TDatabase* db = FHost.Pack ? FHost.Pack(FPackIndex) : nullptr) {
        addTab(*db, FSourceId, FPackIndex);
    }
    // Reached when every candidate was dropped or the pack is gone. The text view stays empty, as
    // OpenPreview left it.
    if (FTabs.empty()) {
        FHost.ShowMessage(Msg(MsgId::MmdPreviewNoSource));
        return;
    }
    PreviewPageControl->setCurrentIndex(0);
    // For one source both forms of the text are read here once, and the full-text button then
    // picks between them. Grouped rows read their text at each tab change instead. A tab exists,
    // so Pack has already returned this pack.
    if (FSourceId != -1) {
        TDatabase* db = FHost.Pack(FPackIndex);
        try {
            FPlainText = db->GetText(FRemedy, FSourceId);
            FMarkedText = db->GetMarkedText(FPlainText, db->GetRemedyId(FRemedy), true, true, true, FSourceId);
        } catch (const std::exception&) {
            // Both are emptied, so the texts of the row opened before do not show under this
            // remedy.
            FPlainText.clear();
            FMarkedText.clear();
        }
    }
    PreviewPageControlChange();
}

// Renders the current tab; runs after a tab change, after a switch between full and marked text,
// and at the end of BuildPreviewTabs. Without a valid tab or pack the view stays as it is.
void TPreviewForm::PreviewPageControlChange() {
    TWaitCursor wait;
    const int tab = PreviewPageControl->currentIndex();
    if (tab < 0 || static_cast<size_t>(tab) >= FTabs.size()) return;
    const auto [id, pack] = FTabs[static_cast<size_t>(tab)];
    TDatabase* db = FHost.Pack ? FHost.Pack(pack) : nullptr;
    if (!db) return;
    const bool full = FullDisplayToolBar->isChecked();
    std::string text;
    try {
        if (FSourceId == -1) {
            const std::string plain = db->GetText(FRemedy, id);
            text = full ? plain : db->GetMarkedText(plain, db->GetRemedyId(FRemedy), true, true, true, id);
        } else {
            text = full ? FPlainText : FMarkedText;
        }
        RenderText(*db, text, PreviewMemo, id, db->GetRemedyId(FRemedy));
    } catch (const std::exception&) {
        PreviewMemo->clear();  // a damaged text shows nothing rather than half a text
    }
    // Has to follow the rendering, which replaces the document and would wipe out any marks.
    if (FHost.Highlight) FHost.Highlight(PreviewMemo, cp1250::toUpper(FRemedy), id, full ? 0 : 1, pack);
    StatusBar->showMessage(cp1250::toUnicode(db->GetSourceTitle(id)) + QStringLiteral(", ") +
                           cp1250::toUnicode(db->GetSourceShortName(id)));
    QTextCursor cursor(PreviewMemo->document());
    // After a switch to the full text, the caret goes to the first paragraph containing the line
    // the user was on. If none does, or in marked view, it stays at the top.
    if (!FReturnLine.isEmpty() && full) {
        for (QTextBlock b = PreviewMemo->document()->begin(); b.isValid(); b = b.next())
            if (b.text().size() >= FReturnLine.size() && b.text().contains(FReturnLine)) {
                cursor.setPosition(b.position());
                break;
            }
    }
    PreviewMemo->setTextCursor(cursor);
    PreviewMemo->ensureCursorVisible();
}

void TPreviewForm::SearchToolBarClick() {
    QString text = FFindText;
    // Returning here keeps the last search text for F3 and Enter.
    if (!AskFindText || !AskFindText(text)) return;
    FFindText = text;
    // A new search starts at the top of the shown text.
    PreviewMemo->moveCursor(QTextCursor::Start);
    FindNext();
}

// find() starts at the caret and selects the match, so repeated calls walk through the text. At
// the end it returns false and does not wrap round.
bool TPreviewForm::FindNext() {
    if (FFindText.isEmpty()) return false;
    return PreviewMemo->find(FFindText);
}

// The button has already changed its state, but the view still holds the old text. The caret's
// line must be read before the render replaces it.
void TPreviewForm::FullDisplayToolBarClick() {
    FReturnLine = PreviewMemo->textCursor().block().text();
    PreviewPageControlChange();
}

// A missing callback counts as "not at the end", which leaves that button enabled.
void TPreviewForm::UpdateNavigationButtons() {
    PrevRemedyButton->setEnabled(!(FHost.IsFirstRow && FHost.IsFirstRow()));
    NextRemedyButton->setEnabled(!(FHost.IsLastRow && FHost.IsLastRow()));
}

// Removes the row's own source, or for a grouped row the source of the current tab. Nothing is
// asked first, and the tabs are not changed here.
void TPreviewForm::DeleteResultButtonClick() {
    TWaitCursor wait;
    int id = FSourceId, pack = FPackIndex;
    if (FSourceId == -1) {
        const int tab = PreviewPageControl->currentIndex();
        if (tab < 0 || static_cast<size_t>(tab) >= FTabs.size()) return;
        std::tie(id, pack) = FTabs[static_cast<size_t>(tab)];
    }
    if (FHost.DeleteResult) FHost.DeleteResult(pack, id);
}

void TPreviewForm::showEvent(QShowEvent* e) {
    // A restore from the taskbar keeps the place the user left.
    if (e->spontaneous()) return QDialog::showEvent(e);
    ApplyWindowRect(this, FHost.Settings ? FHost.Settings->GetWindowRect(kRectPreview) : TWindowRectRec{});
    UpdateNavigationButtons();
    QDialog::showEvent(e);
}

void TPreviewForm::changeEvent(QEvent* e) {
    // Picks up a text font that was changed while another window was active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && FHost.ApplyMemoFont) FHost.ApplyMemoFont(PreviewMemo);
    QDialog::changeEvent(e);
}

// Escape and the window's close button come here too, through reject(). The rectangle is stored
// first, while the window is still shown.
void TPreviewForm::done(int r) {
    if (FHost.Settings) StoreWindowRect(this, *FHost.Settings, kRectPreview);
    QDialog::done(r);
    // Back to the browser's hit list the preview was opened from.
    if (QWidget* browser = parentWidget(); browser && browser->isVisible()) browser->activateWindow();
}

// Returning true keeps a key from the text view: Enter repeats the search, Delete removes the hit,
// and a copy that is too long is refused with a message.
bool TPreviewForm::eventFilter(QObject* o, QEvent* e) {
    if (o == PreviewMemo && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FindNext();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            DeleteResultButtonClick();
            return true;
        }
        if (k->matches(QKeySequence::Copy)) {
            const QString sel = PreviewMemo->textCursor().selectedText();
            if (sel.size() > kCopyLimit) {
                FHost.ShowMessage(MsgFmt(MsgId::MmdPreviewCopyLimit, {QString::number(kCopyLimit)}));
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace galv::mm
