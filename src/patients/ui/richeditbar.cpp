/*
 * Keeps a formatting toolbar and a text edit in step, loads and saves the text as RTF, and
 * searches it. Cursor and selection signals bring the attributes at the caret to the buttons;
 * clicks and Ctrl keys merge a small format back into the text. Updating stops the first direction
 * from setting off the second. ShowRtf starts a new text, and FLoading keeps that load from
 * counting as an edit, so EditedText can tell an untouched text from a changed one. The find
 * dialog merely signals; FindInText does the search and returns where the next one starts.
 */
#include "patients/ui/richeditbar.h"

#include <QActionGroup>
#include <QFile>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/richtext/rtfdocument.h"
#include "patients/ui/filechooser.h"
#include "storage/gui/cp1250input.h"
#include "toolkit/icons.h"

namespace galv {

// The entries are matched to the fields of TNames by position, so their order must follow the
// struct. The constructor tests the cut name alone, so cut, copy and paste are given together or
// all left null.
const TRichEditBar::TNames TRichEditBar::DiagnosisNames = {
    "StandardToolBar", nullptr,      nullptr,       nullptr,      "SaveTextToFileButton", "PrintButton",
    "UndoButton",      "FindTextButton", "FontName", "FontSize",   "BoldButton",           "ItalicButton",
    "UnderlineButton", "FontButton", "LeftAlign",   "CenterAlign", "RightAlign",           "BulletsButton"};
const TRichEditBar::TNames TRichEditBar::TreatmentNames = {
    "ToolBar1",          "TrCutButton",         "TrCopyButton", "TrPasteButton", "TrSaveButton",  "TrPrintButton",
    "TrUndoButton",      "FindTreatmentButton", "ComboBox1",    "Edit1",         "TrBoldButton",  "TrItalicButton",
    "TrUnderlineButton", "TrFontButton",        "TrLeftButton", "TrCenterButton", "TrRightButton", "TrBulletButton"};

namespace {
// The text stays empty until SetCaptions fills it from the message table.
QAction* action(QToolBar* bar, const char* name, TIcon icon, bool checkable = false) {
    QAction* a = bar->addAction(TIcons::Icon(icon), QString());
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return a;
}
}  // namespace

TRichEditBar::TRichEditBar(QTextEdit* edit, const TNames& n, QWidget* parent) : QToolBar(parent), Edit(edit) {
    setObjectName(QString::fromLatin1(n.Bar));
    setIconSize(QSize(16, 16));
    if (n.Cut) {
        CutButton = action(this, n.Cut, TIcon::Cut);
        CopyButton = action(this, n.Copy, TIcon::Copy);
        PasteButton = action(this, n.Paste, TIcon::Paste);
        connect(CutButton, &QAction::triggered, Edit, &QTextEdit::cut);
        connect(CopyButton, &QAction::triggered, Edit, &QTextEdit::copy);
        connect(PasteButton, &QAction::triggered, Edit, &QTextEdit::paste);
    }
    SaveButton = action(this, n.Save, TIcon::Save);
    PrintButton = action(this, n.Print, TIcon::Print);
    UndoButton = action(this, n.Undo, TIcon::Undo);
    FindButton = action(this, n.Find, TIcon::Search);
    addSeparator();
    FontName = new QFontComboBox(this);
    FontName->setObjectName(QString::fromLatin1(n.FontName));
    FontName->setMaximumWidth(150);
    addWidget(FontName);
    FontSize = new QSpinBox(this);
    FontSize->setObjectName(QString::fromLatin1(n.FontSize));
    // The range is set before valueChanged is connected, so narrowing it cannot reach
    // FontSizeChange while the toolbar is half built.
    FontSize->setRange(1, 1638);
    addWidget(FontSize);
    BoldButton = action(this, n.Bold, TIcon::Bold, true);
    ItalicButton = action(this, n.Italic, TIcon::Italic, true);
    UnderlineButton = action(this, n.Underline, TIcon::Underline, true);
    FontButton = action(this, n.Font, TIcon::Font);
    addSeparator();
    LeftAlign = action(this, n.Left, TIcon::AlignLeft, true);
    CenterAlign = action(this, n.Center, TIcon::AlignCenter, true);
    RightAlign = action(this, n.Right, TIcon::AlignRight, true);
    // Exclusive, so checking one alignment unchecks the other two; SelectionChange relies on this
    // and checks just one.
    auto* group = new QActionGroup(this);
    for (QAction* a : {LeftAlign, CenterAlign, RightAlign}) group->addAction(a);
    group->setExclusive(true);
    BulletsButton = action(this, n.Bullets, TIcon::Bullets, true);

    connect(SaveButton, &QAction::triggered, this, &TRichEditBar::SaveTextToFileButtonClick);
    connect(PrintButton, &QAction::triggered, this, &TRichEditBar::PrintRequested);
    connect(UndoButton, &QAction::triggered, this, &TRichEditBar::UndoButtonClick);
    connect(FindButton, &QAction::triggered, this, &TRichEditBar::FindRequested);
    connect(FontName, &QFontComboBox::currentFontChanged, this, &TRichEditBar::FontNameChange);
    connect(FontSize, &QSpinBox::valueChanged, this, &TRichEditBar::FontSizeChange);
    // The buttons use triggered, which setChecked does not emit: SelectionChange can set them
    // without calling the handlers, and the key handling has to call the handlers itself.
    connect(BoldButton, &QAction::triggered, this, &TRichEditBar::BoldButtonClick);
    connect(ItalicButton, &QAction::triggered, this, &TRichEditBar::ItalicButtonClick);
    connect(UnderlineButton, &QAction::triggered, this, &TRichEditBar::UnderlineButtonClick);
    connect(FontButton, &QAction::triggered, this, &TRichEditBar::FontButtonClick);
    connect(LeftAlign, &QAction::triggered, this, [this] { AlignClick(Qt::AlignLeft); });
    connect(CenterAlign, &QAction::triggered, this, [this] { AlignClick(Qt::AlignHCenter); });
    connect(RightAlign, &QAction::triggered, this, [this] { AlignClick(Qt::AlignRight); });
    connect(BulletsButton, &QAction::triggered, this, &TRichEditBar::BulletsButtonClick);
    connect(Edit, &QTextEdit::cursorPositionChanged, this, &TRichEditBar::SelectionChange);
    connect(Edit, &QTextEdit::selectionChanged, this, &TRichEditBar::SelectionChange);
    connect(Edit, &QTextEdit::textChanged, this, &TRichEditBar::UpdateTextCommands);
    // Formatting changes the document's contents too, so making a word bold counts as an edit just
    // as typing does. The connection is to the document the edit has now; a document set later
    // would not be watched.
    connect(Edit->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!FLoading) FEdited = true;
    });
    Edit->installEventFilter(this);
    SetCaptions();
    // These calls touch every control, so they come after all of them exist. The bar starts
    // outside edit mode.
    SetEditMode(false);
    SelectionChange();
}

void TRichEditBar::SetCaptions() {
    const std::pair<QAction*, MsgId> hints[] = {
        {CutButton, MsgId::PmHintCut},          {CopyButton, MsgId::PmHintCopy},
        {PasteButton, MsgId::PmHintPaste},      {SaveButton, MsgId::PmHintSaveText},
        {PrintButton, MsgId::PmHintPrintText},  {UndoButton, MsgId::PmHintUndo},
        {FindButton, MsgId::PmHintFind},        {BoldButton, MsgId::PmHintBold},
        {ItalicButton, MsgId::PmHintItalic},    {UnderlineButton, MsgId::PmHintUnderline},
        {FontButton, MsgId::PmHintFont},        {LeftAlign, MsgId::PmHintLeft},
        {CenterAlign, MsgId::PmHintCenter},     {RightAlign, MsgId::PmHintRight},
        {BulletsButton, MsgId::PmHintBullets}};
    // Cut, copy and paste are null on a bar built without them and are skipped.
    for (const auto& [a, m] : hints)
        if (a) {
            a->setText(Msg(m));
            a->setToolTip(Msg(m));
        }
}

void TRichEditBar::SetEditMode(bool on) {
    FEditMode = on;
    // Save, print and find are not in this list: they depend on whether there is text, not on the
    // mode, and stay usable while the text is only read.
    for (QAction* a : {CutButton, CopyButton, PasteButton, UndoButton, BoldButton, ItalicButton, UnderlineButton,
                       FontButton, LeftAlign, CenterAlign, RightAlign, BulletsButton})
        if (a) a->setEnabled(on);
    FontName->setEnabled(on);
    FontSize->setEnabled(on);
    UpdateTextCommands();
}

void TRichEditBar::UpdateTextCommands() {
    const bool any = !Edit->document()->isEmpty();
    for (QAction* a : {SaveButton, PrintButton, FindButton}) a->setEnabled(any);
}

QTextCharFormat TRichEditBar::CurrentAttributes() const { return Edit->currentCharFormat(); }

void TRichEditBar::SelectionChange() {
    // Setting the size and the font below emits their change signals. Without the flag, moving the
    // caret would write the shown values back into the text, and a selection of mixed sizes would
    // become uniform.
    Updating = true;
    try {
        const QTextCharFormat f = CurrentAttributes();
        const QFont font = f.font();
        BoldButton->setChecked(font.bold());
        ItalicButton->setChecked(font.italic());
        UnderlineButton->setChecked(font.underline());
        BulletsButton->setChecked(Edit->textCursor().currentList() != nullptr);
        // A text without its own size takes the document's default, and 10 when that font has no
        // point size (pointSizeF is then -1). The box holds whole points: 10.5 shows as 11, while
        // the text keeps 10.5.
        const qreal points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                                       : Edit->document()->defaultFont().pointSizeF();
        FontSize->setValue(qRound(points > 0 ? points : 10));
        FontName->setCurrentFont(QFont(font.family()));
        // Centre is tested first, then right; anything else, justified text included, shows as
        // left.
        const Qt::Alignment a = Edit->alignment();
        (a & Qt::AlignHCenter ? CenterAlign : a & Qt::AlignRight ? RightAlign : LeftAlign)->setChecked(true);
    } catch (...) {
        Updating = false;
        throw;
    }
    Updating = false;
}

void TRichEditBar::merge(const QTextCharFormat& format) {
    // With a selection its characters change; without one the caret's attributes, which new typing takes.
    Edit->mergeCurrentCharFormat(format);
}

void TRichEditBar::FontNameChange() {
    if (Updating) return;
    // The format holds one property, so merging it into a mixed selection changes the family and
    // leaves sizes and styles alone. The size, bold, italic and underline handlers work the same
    // way.
    QTextCharFormat f;
    f.setFontFamilies({FontName->currentFont().family()});
    merge(f);
}

void TRichEditBar::FontSizeChange() {
    if (Updating) return;
    QTextCharFormat f;
    f.setFontPointSize(FontSize->value());
    merge(f);
}

void TRichEditBar::BoldButtonClick() {
    if (Updating) return;
    QTextCharFormat f;
    // The action has already switched when this runs, so isChecked is the state wanted, not the
    // one before.
    f.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    merge(f);
}

void TRichEditBar::ItalicButtonClick() {
    if (Updating) return;
    QTextCharFormat f;
    f.setFontItalic(ItalicButton->isChecked());
    merge(f);
}

void TRichEditBar::UnderlineButtonClick() {
    if (Updating) return;
    QTextCharFormat f;
    f.setFontUnderline(UnderlineButton->isChecked());
    merge(f);
}

void TRichEditBar::FontButtonClick() {
    QFont font = CurrentAttributes().font();
    if (PatFileChooser().ChooseFont(this, font)) {
        QTextCharFormat f;
        // Unlike the single-property handlers, this sets every font property, so a mixed selection
        // becomes uniform in family, size and style. A cancelled dialog changes nothing.
        f.setFont(font);
        merge(f);
    }
    SelectionChange();
    Edit->setFocus();
}

void TRichEditBar::AlignClick(Qt::Alignment alignment) {
    if (Updating) return;
    Edit->setAlignment(alignment);
}

void TRichEditBar::BulletsButtonClick() {
    if (Updating) return;
    QTextCursor c = Edit->textCursor();
    // The edit block makes the whole change one undo step, however many paragraphs it covers.
    c.beginEditBlock();
    if (BulletsButton->isChecked()) {
        if (!c.currentList()) c.createList(QTextListFormat::ListDisc);
    } else {
        // The walk goes from the paragraph of the selection's start to that of its end, both
        // included; without a selection they are the same one. Paragraphs outside a list are
        // passed over.
        const QTextBlock end = Edit->document()->findBlock(c.selectionEnd());
        for (QTextBlock b = Edit->document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
            if (QTextList* list = b.textList()) {
                list->remove(b);
                QTextCursor bc(b);
                QTextBlockFormat bf = bc.blockFormat();
                // A paragraph taken out of a list keeps the list's indent, so one from a list with
                // indent 1 would stay shifted without this. The format is read after the removal,
                // so setting it does not put the paragraph back into the list.
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
            // Tested after the work, so the last paragraph is handled as well.
            if (b == end) break;
        }
    }
    c.endEditBlock();
}

void TRichEditBar::UndoButtonClick() { Edit->undo(); }

void TRichEditBar::SaveTextToFileButtonClick() {
    const QString name = ChooseSaveFile(this, Msg(MsgId::PmRtfFilter), QStringLiteral("rtf"));
    if (name.isEmpty()) return;
    // Written from the document, not from the stored bytes, so the file may differ from the stored
    // RTF even when nothing was edited.
    const std::string rtf = SaveRtf(*Edit->document());
    // QSaveFile replaces the target at commit. If opening, writing or committing fails, an
    // existing file keeps its old contents and the one message below covers all three cases.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf.data(), static_cast<qint64>(rtf.size())) != qint64(rtf.size()) ||
        !file.commit())
        Prompt().Error(Msg(MsgId::PmCannotWriteText) + name);
}

void TRichEditBar::ShowRtf(const std::string& rtf) {
    // Set before the document is touched: clearing and loading both emit contentsChanged, which
    // would otherwise mark the text as edited.
    FLoading = true;
    FShownRtf = rtf;
    if (rtf.empty())
        Edit->clear();
    else
        LoadRtf(*Edit->document(), rtf);
    Edit->document()->setModified(false);
    // Cleared after loading, so undo cannot step back through the load into the previous text.
    Edit->document()->clearUndoRedoStacks();
    FLoading = false;
    FEdited = false;
}

TRichText TRichEditBar::EditedText() const {
    // An untouched text gives back the bytes passed to ShowRtf. After typing one letter the RTF is
    // made anew from the document, and after deleting everything the result is an empty TRichText.
    // Undoing a change does not clear FEdited, so that text is made anew as well.
    if (!FEdited) return TRichText::FromRtf(FShownRtf);
    if (Edit->document()->isEmpty()) return {};
    return TRichText::FromRtf(SaveRtf(*Edit->document()));
}

bool TRichEditBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit) return false;
    // Sent in either mode and not consumed, so the edit still takes the focus as usual. The keys
    // below work in edit mode alone.
    if (event->type() == QEvent::FocusIn) emit Entered();
    if (event->type() != QEvent::KeyPress || !FEditMode) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F3) {
        if (FindButton->isEnabled()) FindButton->trigger();
        // F3 is consumed even when find is disabled, so it never reaches the edit.
        return true;
    }
    // Other flags, such as the keypad's, are masked out, and the rest must be Ctrl alone: Ctrl+B
    // matches, while Ctrl+Shift+B and Ctrl+Alt+B go on to the edit.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (mods != Qt::ControlModifier) return false;
    QAction* toggle = key->key() == Qt::Key_B ? BoldButton
                      : key->key() == Qt::Key_T ? ItalicButton
                      : key->key() == Qt::Key_U ? UnderlineButton
                                                : nullptr;
    if (toggle) {
        // The button is switched first because the handler called next reads its new state.
        toggle->setChecked(!toggle->isChecked());
        if (toggle == BoldButton) BoldButtonClick();
        if (toggle == ItalicButton) ItalicButtonClick();
        if (toggle == UnderlineButton) UnderlineButtonClick();
        return true;
    }
    if (key->key() == Qt::Key_F) {
        FontButtonClick();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- find

TFindTextDialog::TFindTextDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(Msg(MsgId::PmFindCaption));
    auto* row = new QHBoxLayout(this);
    auto* label = new QLabel(Msg(MsgId::PmFindWhat), this);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    AcceptCp1250Only(FindEdit);  // only what the text can hold is found in it
    label->setBuddy(FindEdit);
    auto* buttons = new QVBoxLayout;
    FindNextButton = new QPushButton(Msg(MsgId::PmFindNext), this);
    FindNextButton->setObjectName(QStringLiteral("FindNextButton"));
    // As the default button it is also pressed by Enter in the edit.
    FindNextButton->setDefault(true);
    CancelButton = new QPushButton(Msg(MsgId::PmFindCancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(FindNextButton);
    buttons->addWidget(CancelButton);
    row->addWidget(label);
    row->addWidget(FindEdit, 1);
    row->addLayout(buttons);
    connect(FindNextButton, &QPushButton::clicked, this, &TFindTextDialog::FindNext);
    // Hidden, not destroyed, so the search text is still there when the dialog is shown again.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
    connect(FindEdit, &QLineEdit::textChanged, this, [this] { FindNextButton->setEnabled(!FindEdit->text().isEmpty()); });
    // Set by hand, since textChanged has not fired yet for the empty edit.
    FindNextButton->setEnabled(false);
}

QString TFindTextDialog::FindText() const { return FindEdit->text(); }

int FindInText(QTextEdit* edit, const QString& what, int from) {
    if (what.isEmpty()) return -1;
    // The plain text has one character per document position, paragraph breaks included, so an
    // index in it serves directly as a cursor position.
    const QString text = edit->document()->toPlainText();
    // In "abcabc", searching "BC" from 0 hits at 1 and returns 2; from 2 it hits at 4 and returns
    // 5; from 5 it returns -1. There is no wrap to the start, and a negative from counts as 0.
    const int hit = text.indexOf(what, std::max(from, 0), Qt::CaseInsensitive);
    if (hit < 0) return -1;
    QTextCursor c(edit->document());
    c.setPosition(hit);
    c.setPosition(std::min(hit + static_cast<int>(what.size()), static_cast<int>(text.size())), QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    // One past the hit's start, not its end, so overlapping hits are found: "aa" in "aaa" is hit
    // at 0 and then at 1.
    return hit + 1;
}

}  // namespace galv
