/*
 * Lets the user pick patients and writes them to one exchange file, optionally compressed and
 * enciphered with a password. ShowExport fills the tree, runs the dialog modally and returns its
 * result; the tree carries each person's id beside the check box. ExportButtonClick collects the
 * ticked ids, checks the passwords, asks for a file name and hands everything to TPatExchange,
 * whose callbacks drive the progress panel. The form keeps only a pointer to the patient data, so
 * that data must outlive the dialog's run.
 */
#include "patients/ui/exportdataform.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/exchange.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/plaintext.h"
#include "toolkit/icons.h"
#include "toolkit/filedialog.h"

namespace galv {

TExportDataForm::TExportDataForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ExportDataForm"));
    setWindowTitle(Msg(MsgId::ExcExportCaption));
    resize(580, 295);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 6);
    top->setSpacing(6);

    auto* head = new QHBoxLayout;
    SettingsGroup = new QGroupBox(Msg(MsgId::ExcSettingsGroup), this);
    SettingsGroup->setObjectName(QStringLiteral("SettingsGroup"));
    auto* g = new QGridLayout(SettingsGroup);
    g->setContentsMargins(8, 4, 8, 6);
    g->setVerticalSpacing(3);
    ObjectCheckbox = new QCheckBox(Msg(MsgId::ExcExportObjects), SettingsGroup);
    ObjectCheckbox->setObjectName(QStringLiteral("ObjectCheckbox"));
    CompressCheckBox = new QCheckBox(Msg(MsgId::ExcCompress), SettingsGroup);
    CompressCheckBox->setObjectName(QStringLiteral("CompressCheckBox"));
    PasswordCheckbox = new QCheckBox(Msg(MsgId::ExcEncipher), SettingsGroup);
    PasswordCheckbox->setObjectName(QStringLiteral("PasswordCheckbox"));
    Label1 = new QLabel(Msg(MsgId::ExcPassword), SettingsGroup);
    Label2 = new QLabel(Msg(MsgId::ExcPasswordCheck), SettingsGroup);
    Heslo1Edit = new QLineEdit(SettingsGroup);
    Heslo1Edit->setObjectName(QStringLiteral("Heslo1Edit"));
    Heslo2Edit = new QLineEdit(SettingsGroup);
    Heslo2Edit->setObjectName(QStringLiteral("Heslo2Edit"));
    for (QLineEdit* e : {Heslo1Edit, Heslo2Edit}) {
        e->setEchoMode(QLineEdit::Password);
        AcceptCp1250Only(e);  // the file's key is made from the password in code page 1250
    }
    g->addWidget(ObjectCheckbox, 0, 0);
    g->addWidget(CompressCheckBox, 1, 0);
    g->addWidget(PasswordCheckbox, 2, 0);
    g->addWidget(Label1, 0, 1);
    g->addWidget(Heslo1Edit, 0, 2);
    g->addWidget(Label2, 1, 1);
    g->addWidget(Heslo2Edit, 1, 2);
    g->setColumnStretch(2, 1);
    head->addWidget(SettingsGroup, 1);
    auto* buttons = new QVBoxLayout;
    ExportButton = new QPushButton(TIcons::Icon(TIcon::Save), Msg(MsgId::ExcExportButton), this);
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    ExportButton->setDefault(true);
    CancelButton = new QPushButton(TIcons::Icon(TIcon::Cancel), Msg(MsgId::ExcCancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ExportButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    head->addLayout(buttons);
    top->addLayout(head);

    PatientTree = new QTreeWidget(this);
    PatientTree->setObjectName(QStringLiteral("PatientTree"));
    PatientTree->setHeaderLabels({Msg(MsgId::ExcColName), Msg(MsgId::ExcColAddress), Msg(MsgId::ExcColNumId)});
    PatientTree->setRootIsDecorated(false);
    PatientTree->setColumnWidth(0, 210);
    PatientTree->setColumnWidth(1, 250);
    PatientTree->setColumnWidth(2, 110);
    // Without this policy Qt would not emit customContextMenuRequested, and the handler connected
    // below would never run.
    PatientTree->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(PatientTree, 1);
    ExportPopupMenu = new QMenu(this);
    ExportPopupMenu->addAction(Msg(MsgId::ExcTickAll), this, [this] { SetAllTicks(true); });
    ExportPopupMenu->addAction(Msg(MsgId::ExcUntickAll), this, [this] { SetAllTicks(false); });
    connect(PatientTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click on a row makes it current first; on empty space the current row stays and
        // the menu still opens. The position is in viewport coordinates, which is why it is mapped
        // through viewport() below.
        if (QTreeWidgetItem* item = PatientTree->itemAt(pos)) {
            PatientTree->setCurrentItem(item);
            PatientTree->setFocus();
        }
        ExportPopupMenu->popup(PatientTree->viewport()->mapToGlobal(pos));
    });

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto* bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    Label3 = new QLabel(BottomPanel);
    Label3->setObjectName(QStringLiteral("Label3"));
    ShowPlainText(Label3);  // names the patients and files being exported
    ExportProgressBar = new QProgressBar(BottomPanel);
    ExportProgressBar->setObjectName(QStringLiteral("ExportProgressBar"));
    bottom->addWidget(Label3);
    bottom->addWidget(ExportProgressBar, 1);
    BottomPanel->hide();
    top->addWidget(BottomPanel);

    connect(PasswordCheckbox, &QCheckBox::toggled, this, [this] { passwordCheckboxClick(); });
    // The handler reads only PasswordCheckbox, so switching compression never changes a password
    // being typed.
    connect(CompressCheckBox, &QCheckBox::toggled, this, [this] { passwordCheckboxClick(); });
    connect(ExportButton, &QPushButton::clicked, this, &TExportDataForm::ExportButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // No toggled signal has come yet, so this call puts the password edits into the disabled state
    // that matches the unticked box.
    passwordCheckboxClick();

    // A replaceable default: ExportButtonClick calls whatever is stored here. Filter and suffix
    // must agree, so both follow compress: true gives pmc, false gives pms.
    ChooseFileName = [this](bool compress) {
        TFileDialogRequest r;
        r.Save = true;
        r.Filter = compress ? Msg(MsgId::ExcFilterPmc) : Msg(MsgId::ExcFilterPms);
        r.DefaultSuffix = compress ? QStringLiteral("pmc") : QStringLiteral("pms");
        return FileDialog().Choose(this, r);
    };
}

// Switching the password off also empties both edits, so ticking the box again starts from nothing
// rather than from a text typed earlier.
void TExportDataForm::passwordCheckboxClick() {
    const bool on = PasswordCheckbox->isChecked();
    // The list type is spelled out because labels and edits are different pointer types, from
    // which no common element type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Heslo1Edit, Heslo2Edit}) w->setEnabled(on);
    if (!on) {
        Heslo1Edit->clear();
        Heslo2Edit->clear();
    }
}

void TExportDataForm::FillExportTree(TPatData& data, int persId) {
    // Only the address is kept; ExportButtonClick reads the patients through it later.
    data_ = &data;
    PatientTree->clear();
    for (const TExportNodeRec& n : TPatExchange(data).FillExportTree(persId)) {
        auto* item = new QTreeWidgetItem(PatientTree, QStringList{n.NameText, n.AddressText, n.NumIdText});
        // The id under UserRole in column 0 is the only link from a row back to its person;
        // ExportButtonClick reads it from the same place.
        item->setData(0, Qt::UserRole, n.PersId);
        item->setIcon(0, TIcons::Icon(TIcon::Person));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, n.Checked ? Qt::Checked : Qt::Unchecked);
        // The ticked person also becomes the current row; if several came ticked, the last would
        // stay current.
        if (n.Checked) PatientTree->setCurrentItem(item);
    }
}

int TExportDataForm::ShowExport(TPatData& data, int persId, QWidget* owner) {
    FillExportTree(data, persId);
    // Emptied before the dialog runs, so that after a cancel LastExported() does not return the
    // file of an earlier export.
    lastExported_.clear();
    // Over the window it was asked from: owned by a window behind that one, it would block it from behind.
    QWidget* home = parentWidget();
    // The window flags are passed again because setParent without them would turn the dialog into
    // a plain child widget inside the owner.
    if (owner && owner != home) setParent(owner, windowFlags());
    const int result = exec();
    // Goes back to its first parent, since Qt deletes children with their parent and the form
    // would otherwise die with the window it was shown over.
    if (parentWidget() != home) setParent(home, windowFlags());
    return result;
}

void TExportDataForm::SetAllTicks(bool ticked) {
    for (int i = 0; i < PatientTree->topLevelItemCount(); ++i)
        PatientTree->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

// The checks run from ticks to passwords to file name, and each failure returns with the dialog
// still open and its settings kept, so the user can correct them and try again.
void TExportDataForm::ExportButtonClick() {
    std::vector<int> ticked;
    for (int i = 0; i < PatientTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PatientTree->topLevelItem(i);
        // Ids are collected in tree order: with persons 4, 7 and 9 listed and 7 unticked, the
        // export gets 4 and 9.
        if (item->checkState(0) == Qt::Checked) ticked.push_back(item->data(0, Qt::UserRole).toInt());
    }
    if (ticked.empty()) {
        Prompt().Error(Msg(MsgId::ExcNoPatients));
        return;
    }
    const bool encipher = PasswordCheckbox->isChecked();
    // Tested before the empty check, so "abc" against an empty edit is reported as a difference.
    // Two empty edits pass here and are caught by the next test.
    if (encipher && Heslo1Edit->text() != Heslo2Edit->text()) {
        Prompt().Error(Msg(MsgId::ExcPasswordsDiffer));
        return;
    }
    if (encipher && (Heslo1Edit->text().isEmpty() || Heslo2Edit->text().isEmpty())) {
        Prompt().Error(Msg(MsgId::ExcPasswordEmpty));
        return;
    }
    const bool compress = CompressCheckBox->isChecked();
    const QString name = ChooseFileName ? ChooseFileName(compress) : QString();
    // An empty name means the file dialog was cancelled. data_ is null until FillExportTree has
    // run once.
    if (name.isEmpty() || !data_) return;
    // Qt keeps override cursors on a stack, so this call needs exactly one restoreOverrideCursor
    // on the way out; no return may be put between them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Keeps a second click from starting another export while this one is running.
    ExportButton->setEnabled(false);
    Label3->setText(Msg(MsgId::ExcExporting));
    ExportProgressBar->setValue(0);
    BottomPanel->show();
    TExchangeProgress progress;
    progress.OnProgress = [this](int position, int maximum) {
        // The maximum must come first, because QProgressBar ignores a value outside its range. At
        // position 150 of 400 the bar would still have its default maximum of 100 and drop the
        // 150.
        ExportProgressBar->setMaximum(maximum);
        ExportProgressBar->setValue(position);
        // repaint() draws at once; update() would only queue the drawing until the event loop runs
        // again.
        repaint();
    };
    progress.OnStatus = [this](const QString& text) {
        Label3->setText(text);
        Label3->repaint();
    };
    // The lines after this block run whether the export returns or throws, so the wait cursor, the
    // panel and the disabled button do not outlast it.
    try {
        // An empty password is passed when enciphering is off; the checks above ensure that it is
        // not empty when enciphering is on.
        lastExported_ = TPatExchange(*data_).ExportPatients(ticked, ObjectCheckbox->isChecked(), compress,
                                                            encipher ? Heslo1Edit->text() : QString(), name, progress);
    } catch (...) {
        lastExported_.clear();
    }
    BottomPanel->hide();
    ExportButton->setEnabled(true);
    QApplication::restoreOverrideCursor();
    accept();
}

}  // namespace galv
