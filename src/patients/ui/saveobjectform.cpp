/*
 * Collects a file name, one of three save modes, a comment and a description, and lets OK through
 * only after its checks pass. The file chooser fills the file name and proposes a description from
 * it; BitBtn1Click then tests the file, its size and the description in that order. The outcome
 * lives in Accepted, which is cleared on each show and set just before the dialog closes through
 * OK. The texts and the mode stay in the widgets, so the caller reads them from there afterwards.
 */
#include "patients/ui/saveobjectform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/ui/loginform.h"
#include "storage/gui/cp1250input.h"
#include "toolkit/prompt.h"

namespace galv {

namespace {
// In bytes. The comparison in CheckFileSize is strict, so a file of exactly 1,500,000 bytes does
// not count as large.
constexpr qint64 kLargeFile = 1'500'000;
}

// "Images|*.bmp;*.jpg|All|*.*" becomes "Images (*.bmp *.jpg);;All (*.*)".
QString TSaveObjectForm::QtFilter(const QString& barFilter) {
    const QStringList parts = barFilter.split(QLatin1Char('|'));
    QStringList out;
    // Steps over whole pairs; a last part without a partner is dropped, and an empty filter gives
    // an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')) + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

QString TSaveObjectForm::FileFilter() { return QtFilter(Msg(MsgId::SoFilter)); }

TSaveObjectForm::TSaveObjectForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(Msg(MsgId::SoCaption));
    setFont(QApplication::font("QMdiSubWindowTitleBar"));
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(Msg(MsgId::SoFileName), this);
    FileNameEdit = new QLineEdit(this);
    FileButton = new QPushButton(QStringLiteral("..."), this);
    // Push buttons in a QDialog are auto-default, so Enter with the focus here would open the
    // chooser instead of pressing OK.
    FileButton->setAutoDefault(false);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(FileNameEdit, 0, 1);
    grid->addWidget(FileButton, 0, 2);
    SaveTypeRadioGroup = new QGroupBox(Msg(MsgId::SoSaveType), this);
    auto* modes = new QVBoxLayout(SaveTypeRadioGroup);
    const MsgId names[] = {MsgId::SoModeDatabase, MsgId::SoModeLocal, MsgId::SoModeLink};
    for (int i = 0; i < 3; ++i) {
        ModeButtons[i] = new QRadioButton(Msg(names[i]), SaveTypeRadioGroup);
        modes->addWidget(ModeButtons[i]);
    }
    // The same mode that SaveMode falls back to.
    ModeButtons[1]->setChecked(true);
    grid->addWidget(SaveTypeRadioGroup, 1, 0, 1, 3);
    CommentEdit = new QLineEdit(this);
    KeyWordsEdit = new QLineEdit(this);
    InstallQuoteFilter(CommentEdit);
    InstallQuoteFilter(KeyWordsEdit);
    AcceptCp1250Only(CommentEdit);
    AcceptCp1250Only(KeyWordsEdit);
    grid->addWidget(new QLabel(Msg(MsgId::SoComment), this), 2, 0);
    grid->addWidget(CommentEdit, 2, 1, 1, 2);
    grid->addWidget(new QLabel(Msg(MsgId::SoDescription), this), 3, 0);
    grid->addWidget(KeyWordsEdit, 3, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(Msg(MsgId::SoOk), this);
    BitBtn2 = new QPushButton(Msg(MsgId::SoCancel), this);
    BitBtn1->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 4, 0, 1, 3);
    setMinimumWidth(460);
    connect(FileButton, &QPushButton::clicked, this, [this] { ChooseFile(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The chooser is held in a replaceable function, so ChooseFile can run without the platform's
    // dialog.
    AskOpenFileName = [this](const QString& filter, const QString& start) {
        // Over this dialog when it is up, else over the window that keeps it (the chooser runs first
        // when an object is added): a chooser owned by a hidden dialog can open behind the window.
        QWidget* owner = isVisible() || !parentWidget() ? static_cast<QWidget*>(this) : parentWidget()->window();
        return QFileDialog::getOpenFileName(owner, QString(), start, filter);
    };
}

// The index of the ticked button is the mode, in the order of the names array in the constructor.
int TSaveObjectForm::SaveMode() const {
    for (int i = 0; i < 3; ++i)
        if (ModeButtons[i]->isChecked()) return i;
    return 1;
}

// A mode outside 0 to 2 is ignored and the earlier choice stays.
void TSaveObjectForm::SetSaveMode(int mode) {
    if (mode >= 0 && mode < 3) ModeButtons[mode]->setChecked(true);
}

QString TSaveObjectForm::ChooseFile() {
    // An unset chooser counts as cancelled. The current file name is passed on as the starting
    // point.
    const QString file = AskOpenFileName ? AskOpenFileName(FileFilter(), FileNameEdit->text()) : QString();
    if (file.isEmpty()) return {};
    FileNameEdit->setText(QDir::toNativeSeparators(file));
    // Tested after the name was set: choosing another file replaces the file name but never a
    // description already there.
    if (!KeyWordsEdit->text().isEmpty()) return {};
    const QString name = QFileInfo(file).fileName();
    // Cut at the first full stop, not the last: "scan.2.jpg" gives "scan". A name without one is
    // taken whole, and ".cfg" gives an empty proposal.
    const QString proposed = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    KeyWordsEdit->setText(proposed);
    return proposed;
}

bool TSaveObjectForm::CheckFileSize() const {
    // QFileInfo gives size 0 for a file that does not exist, so a missing file is never reported
    // as large.
    return SizeCheck && QFileInfo(FileNameEdit->text()).size() > kLargeFile;
}

void TSaveObjectForm::BitBtn1Click() {
    // A new entry must name a file that exists, or saving the diagnosis fails half-way.
    if (NewEntry && SaveMode() != 2 && !QFileInfo(FileNameEdit->text()).isFile()) {
        Prompt().Error(Msg(MsgId::PatFileDeleted));
        return;
    }
    // Mode 0 alone asks about the size. The order of the tests matters: the question comes up only
    // when the mode and the size call for it, and an answer other than Yes leaves the dialog open.
    if (SaveMode() == 0 && CheckFileSize() &&
        Prompt().Ask(TPromptKind::Warning, Msg(MsgId::SoLargeFile), TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return;
    if (KeyWordsEdit->text().isEmpty()) {
        Prompt().Error(Msg(MsgId::SoNoDescription));
        return;
    }
    // Set before accept(), so that whatever reacts to the closing already sees the outcome.
    Accepted = true;
    accept();
}

void TSaveObjectForm::showEvent(QShowEvent* e) {
    // Covers a show that does not go through Execute; a reused dialog would otherwise still carry
    // the last OK.
    Accepted = false;
    QDialog::showEvent(e);
}

bool TSaveObjectForm::Execute() {
    Accepted = false;
    exec();
    // Cancel, Esc and the close box do not touch Accepted, so they give false.
    return Accepted;
}

}  // namespace galv
