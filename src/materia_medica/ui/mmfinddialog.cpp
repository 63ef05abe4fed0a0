/*
 * Searches the text view for what is typed in the dialog and leaves each match selected there, so
 * the view's own cursor carries the position from one call to the next. The Next button runs
 * FindNext, which reads the edit and the three boxes afresh on each call. The view is only pointed
 * to and must outlive the searches. Closing merely hides the dialog, which keeps the typed text
 * and the options for the next opening.
 */
#include "materia_medica/ui/mmfinddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "storage/gui/cp1250input.h"

namespace galv::mm {

TMMFindDialog::TMMFindDialog(QTextEdit* view, QWidget* parent) : QDialog(parent), FView(view) {
    setObjectName(QStringLiteral("MMFindDialog"));
    setWindowTitle(Msg(MsgId::MMFindTitle));
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    AcceptCp1250Only(FindEdit);  // the texts searched are code page 1250
    CaseBox = new QCheckBox(Msg(MsgId::MMFindCase), this);
    WholeWordsBox = new QCheckBox(Msg(MsgId::MMFindWholeWords), this);
    BackwardsBox = new QCheckBox(Msg(MsgId::MMFindBackwards), this);
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole leaves the dialog open after a click, so the user can press it again for further
    // matches.
    QPushButton* next = buttons->addButton(Msg(MsgId::MMFindNext), QDialogButtonBox::ActionRole);
    next->setDefault(true);
    QPushButton* close = buttons->addButton(Msg(MsgId::MMFindClose), QDialogButtonBox::RejectRole);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* form = new QFormLayout;
    form->addRow(Msg(MsgId::MMFindLabel), FindEdit);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(CaseBox);
    root->addWidget(WholeWordsBox);
    root->addWidget(BackwardsBox);
    root->addWidget(buttons);
}

// Setting the text starts no search; the caller follows with FindNext when it wants one.
void TMMFindDialog::SetFindText(const QString& text) { FindEdit->setText(text); }

QString TMMFindDialog::FindText() const { return FindEdit->text(); }

void TMMFindDialog::Open() {
    show();
    raise();
    activateWindow();
    FindEdit->selectAll();
    FindEdit->setFocus();
}

bool TMMFindDialog::FindNext() {
    const QString text = FindEdit->text();
    if (text.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (CaseBox->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (WholeWordsBox->isChecked()) flags |= QTextDocument::FindWholeWords;
    if (BackwardsBox->isChecked()) flags |= QTextDocument::FindBackward;
    // A match becomes the view's selection, and the next search goes on from its edge; a failed
    // find leaves the cursor where it was.
    if (FView->find(text, flags)) return true;
    // Once round from the other end, so a find that started in the middle still sees the whole text.
    const QTextCursor keep = FView->textCursor();
    FView->moveCursor(BackwardsBox->isChecked() ? QTextCursor::End : QTextCursor::Start);
    if (FView->find(text, flags)) return true;
    // The jump to the other end would otherwise stay visible after a failed search. With the
    // cursor put back, the user keeps the old place and selection.
    FView->setTextCursor(keep);
    Prompt().Information(MsgFmt(MsgId::MMFindNotFound, {text}));
    return false;
}

}  // namespace galv::mm
