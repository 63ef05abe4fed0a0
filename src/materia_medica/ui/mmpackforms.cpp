/*
 * Lets the user see, add and remove custom packs. The list dialog fills its tree from the host's
 * data, and each click runs through the host's callbacks: ask, then register or remove, then fill
 * the tree again. The new-pack dialog only collects a name and a path; the caller reads both from
 * its edits after exec() and goes by Confirmed(). FChanged tells the list dialog's caller whether
 * packs were touched.
 */
#include "materia_medica/ui/mmpackforms.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "storage/gui/cp1250input.h"
#include "toolkit/icons.h"

namespace galv::mm {

TNewMMForm::TNewMMForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Msg(MsgId::MmdNewPackCaption));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    AcceptCp1250Only(Edit1);  // the pack's name is kept in galv.cfg; Edit2 is a folder and stays as the system names it
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("..."));
    OKButton = new QPushButton(Msg(MsgId::MmdOk), this);
    CancelButton = new QPushButton(Msg(MsgId::MmdPickerCancel), this);
    OKButton->setDefault(true);
    auto* path = new QHBoxLayout;
    path->addWidget(Edit2, 1);
    path->addWidget(SpeedButton1);
    auto* form = new QFormLayout;
    form->addRow(Msg(MsgId::MmdPackName), Edit1);
    form->addRow(Msg(MsgId::MmdPackFolder), path);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(buttons);
    resize(420, 110);
    // Edit2 is read at the moment of the click, so the dialog starts from whatever path is typed
    // there by then.
    OpenFile = [this] { return QFileDialog::getOpenFileName(this, QString(), Edit2->text(), Msg(MsgId::MmdOpenFilter)); };
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (const QString f = OpenFile ? OpenFile() : QString(); !f.isEmpty()) ChooseFile(f);
    });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// A descriptor fills both fields, while another file stands for its folder and leaves the typed
// name alone. So "C:/packs/a.txt" gives "C:/packs/"; the slash is added because absolutePath()
// ends without one.
void TNewMMForm::ChooseFile(const QString& path) {
    const QFileInfo fi(path);
    if (IsDescriptorPath(path)) {
        Edit2->setText(path);
        // A file named "abc.x.y" gives the name "abc".
        Edit1->setText(fi.fileName().section(QLatin1Char('.'), 0, 0));  // up to the first dot
    } else {
        Edit2->setText(fi.absolutePath() + QLatin1Char('/'));
    }
}

void TNewMMForm::OKButtonClick() {
    // A folder gets its separator; a descriptor path (typed or chosen) stays a file.
    Edit2->setText(ConfirmedPackPath(Edit2->text()));
    // Set nowhere else, so Cancel, Escape and closing the window leave it false. It has to be set
    // before accept() lets the caller's exec() return.
    FConfirmed = true;
    accept();
}

TAddRemoveMMForm::TAddRemoveMMForm(THost host, QWidget* parent) : QDialog(parent), FHost(std::move(host)) {
    setWindowTitle(Msg(MsgId::MmdAddRemoveCaption));
    MMTree = new QTreeWidget(this);
    MMTree->setColumnCount(2);
    MMTree->setHeaderLabels({Msg(MsgId::MmdPackName), Msg(MsgId::MmdPackFolder)});
    MMTree->setColumnWidth(0, 120);
    MMTree->setColumnWidth(1, 189);
    MMTree->setRootIsDecorated(false);
    auto tool = [this](TIcon icon, MsgId hint) {
        auto* b = new QToolButton(this);
        b->setIcon(TIcons::Icon(icon));
        b->setToolTip(Msg(hint));
        return b;
    };
    AddMMButton = tool(TIcon::New, MsgId::MmdAddPackHint);
    RemoveMMButton = tool(TIcon::Delete, MsgId::MmdRemovePackHint);
    EditMMButton = tool(TIcon::Rename, MsgId::MmdRenamePackHint);
    OKButton = new QPushButton(Msg(MsgId::MmdOk), this);
    auto* side = new QVBoxLayout;
    side->addWidget(AddMMButton);
    side->addWidget(RemoveMMButton);
    side->addWidget(EditMMButton);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(MMTree, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OKButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    setFixedSize(380, 260);
    // The host's own callbacks win; these defaults fill the gaps, which is why the click handlers
    // call both without testing them. Name and path are copied out even after a cancel, so only
    // the return value says whether they count.
    if (!FHost.AskNewPack)
        FHost.AskNewPack = [this](QString& name, QString& path) {
            TNewMMForm f(this);
            f.exec();
            name = f.Edit1->text();
            path = f.Edit2->text();
            return f.Confirmed();
        };
    if (!FHost.ConfirmRemove)
        FHost.ConfirmRemove = [this] {
            return Prompt().Ask(TPromptKind::Warning, Msg(MsgId::MmdRemovePackAsk), TPromptButtons::YesNo) ==
                   TPromptAnswer::Yes;
        };
    connect(AddMMButton, &QToolButton::clicked, this, [this] { AddMMButtonClick(); });
    connect(RemoveMMButton, &QToolButton::clicked, this, [this] { RemoveMMButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    FillPackTree();
}

// Rebuilds all rows, because each one carries its position in the data: once index 1 is removed,
// the old index 2 is 1. clear() deletes the items, so no item pointer may be used after this call.
void TAddRemoveMMForm::FillPackTree() {
    MMTree->clear();
    if (!FHost.Data) return;
    for (size_t i = 0; i < FHost.Data->size(); ++i) {
        const TCustomMMPackData& p = (*FHost.Data)[i];
        auto* item = new QTreeWidgetItem(MMTree, QStringList{p.Name, p.Folder});
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    // The first pack becomes current again after each refill, so the remove button has a target.
    if (MMTree->topLevelItemCount() > 0) MMTree->setCurrentItem(MMTree->topLevelItem(0));
}

void TAddRemoveMMForm::AddMMButtonClick() {
    QString name, path;
    if (!FHost.AskNewPack(name, path)) return;
    // A failed registration leaves the flag as it was; an earlier success is not undone.
    if (FHost.Register && FHost.Register(name, path)) FChanged = true;
    FillPackTree();
}

void TAddRemoveMMForm::RemoveMMButtonClick() {
    QTreeWidgetItem* item = MMTree->currentItem();
    // With an empty list the question is not asked at all.
    if (!item || !FHost.ConfirmRemove()) return;
    // The index is taken from the item before the refill below deletes it.
    if (FHost.Remove) FHost.Remove(item->data(0, Qt::UserRole).toInt());
    FChanged = true;
    FillPackTree();
}

}  // namespace galv::mm
