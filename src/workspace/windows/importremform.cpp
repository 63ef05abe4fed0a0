/*
 * Lets the user name another base.db3 and starts the copying of its user remedies into the current
 * workspace. The constructor builds the form in code and connects its two buttons: one fills the
 * path field from the file dialog, the other hands the path to ImportUserRemediesFrom. The outcome
 * comes back as a record whose Error flag picks the kind of message box.
 */
#include "workspace/windows/importremform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "workspace/core/userremedies.h"
#include "workspace/core/workspace.h"
#include "toolkit/application.h"
#include "toolkit/filedialog.h"
#include "toolkit/prompt.h"
#include "toolkit/waitcursor.h"

namespace galv {

TImportRemForm::TImportRemForm(TWorkspace& ws, QWidget* parent) : QDialog(parent), FWs(ws) {
    setObjectName(QStringLiteral("ImportRemForm"));
    setWindowTitle(Msg(MsgId::ImportTitle));
    Label1 = new QLabel(Msg(MsgId::ImportLabel), this);
    DatabaseEdit = new QLineEdit(this);
    DatabaseEdit->setObjectName(QStringLiteral("DatabaseEdit"));
    BrowseButton = new QToolButton(this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setText(QStringLiteral("..."));
    ImportMemo = new QTextEdit(this);
    ImportMemo->setObjectName(QStringLiteral("ImportMemo"));
    ImportMemo->setReadOnly(true);
    ImportMemo->setStyleSheet(QStringLiteral("background-color: #FFFFE1"));
    // The empty entries turn into blank lines when the list is joined with line feeds, which
    // separates the paragraphs of the text.
    const QString empty;
    ImportMemo->setPlainText(QStringList{Msg(MsgId::ImportMemo1), Msg(MsgId::ImportMemo2), empty, Msg(MsgId::ImportMemo4),
                                         empty, Msg(MsgId::ImportMemo6), Msg(MsgId::ImportMemo7), Msg(MsgId::ImportMemo8)}
                                 .join(QLatin1Char('\n')));
    ImportButton = new QPushButton(Msg(MsgId::ImportButton), this);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(DatabaseEdit, 1);
    fileRow->addWidget(BrowseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ImportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(fileRow);
    layout->addWidget(ImportMemo, 1);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(BrowseButton, &QToolButton::clicked, this, [this] {
        TFileDialogRequest r;
        r.Filter = Msg(MsgId::ImportFilter);
        // The dialog starts from whatever the field holds now. An empty answer means that nothing
        // was chosen, and then the typed path is kept.
        r.Folder = DatabaseEdit->text();
        const QString chosen = FileDialog().Choose(this, r);
        if (!chosen.isEmpty()) DatabaseEdit->setText(chosen);
    });
    connect(ImportButton, &QPushButton::clicked, this, [this] { Guarded([&] { ImportButtonClick(); }); });
}

void TImportRemForm::ImportButtonClick() {
    TUserRemedyImport result;
    {
        // The inner block ends the wait cursor before the message box opens, so the user answers
        // it with the normal pointer.
        TWaitCursor wait;
        // Trimmed, because a pasted path often brings blanks at its ends.
        result = ImportUserRemediesFrom(FWs, DatabaseEdit->text().trimmed());
    }
    if (result.Error)
        Prompt().Error(result.Message);
    else
        Prompt().Information(result.Message);
}

}  // namespace galv
