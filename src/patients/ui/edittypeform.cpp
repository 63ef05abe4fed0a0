/*
 * A small dialog that lists id and text pairs from the store and lets the user add, rename or
 * delete them, either as remedy types or as the remedies of one type. NameMode chooses which store
 * calls are used, so the caller sets it and TypeId before calling FillGrid; the constructor leaves
 * the grid empty. EditId is the shared state: the button handlers change it, and UpdateButtons
 * derives from it what is enabled. Saves and deletes go straight to the store and then refill the
 * grid from it.
 */
#include "patients/ui/edittypeform.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/loginform.h"
#include "storage/gui/cp1250input.h"
#include "toolkit/prompt.h"

namespace galv {

namespace {
// The result stays 0 when the query delivers no row, so callers read that as "not used".
int CountOf(TPatData& data, const QString& sql) {
    int n = 0;
    data.Query(sql, [&](TDISqlite3UniDirQuery& q) { n = q.AsInteger(0); });
    return n;
}
}  // namespace

int TreatmentTypeUseCount(TPatData& data, int typeId) {
    return CountOf(data, "SELECT COUNT(*) FROM TreatmentResources WHERE TreatTypeId=" + QString::number(typeId));
}

int RemedyUseCount(TPatData& data, int remedyId) {
    return CountOf(data, "SELECT COUNT(*) FROM TreatmentRemedy WHERE RemedyID=" + QString::number(remedyId));
}

TEditTypeForm::TEditTypeForm(TPatData& data, QWidget* parent) : QDialog(parent), FData(data) {
    setWindowTitle(Msg(MsgId::EtCaption));
    setFont(QApplication::font("QMdiSubWindowTitleBar"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    GroupBox2 = new QGroupBox(this);
    auto* g2 = new QVBoxLayout(GroupBox2);
    TypLiekovGrid = new QTableWidget(GroupBox2);
    TypLiekovGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TypLiekovGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TypLiekovGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TypLiekovGrid->verticalHeader()->hide();
    TypLiekovGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    TypLiekovGrid->horizontalHeader()->setStretchLastSection(true);
    g2->addWidget(TypLiekovGrid);
    GroupBox1 = new QGroupBox(this);
    auto* g1 = new QVBoxLayout(GroupBox1);
    TypLiekuLabel = new QLabel(Msg(MsgId::EtTypeLabel), GroupBox1);
    TypLiekuEdit = new QLineEdit(GroupBox1);
    InstallQuoteFilter(TypLiekuEdit);
    AcceptCp1250Only(TypLiekuEdit);
    g1->addWidget(TypLiekuLabel);
    g1->addWidget(TypLiekuEdit);
    left->addWidget(GroupBox2, 1);
    left->addWidget(GroupBox1);
    top->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    NewButton = new QPushButton(Msg(MsgId::EtNew), this);
    EditButton = new QPushButton(Msg(MsgId::EtEdit), this);
    DeleteButton = new QPushButton(Msg(MsgId::EtDelete), this);
    SaveButton = new QPushButton(Msg(MsgId::EtSave), this);
    CancelButton = new QPushButton(Msg(MsgId::EtCancel), this);
    for (QPushButton* b : {NewButton, EditButton, DeleteButton, SaveButton, CancelButton}) {
        // Push buttons in a QDialog are auto-default, so Enter in the text field would press one
        // of them. With this off, Enter triggers none of these five.
        b->setAutoDefault(false);
        right->addWidget(b);
    }
    right->addStretch();
    top->addLayout(right);
    resize(460, 360);
    // The selection signal also covers moves made with the keyboard, not just mouse clicks.
    connect(TypLiekovGrid, &QTableWidget::itemSelectionChanged, this, [this] { TypLiekovGridClick(); });
    connect(NewButton, &QPushButton::clicked, this, [this] { NewButtonClick(); });
    connect(EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

void TEditTypeForm::FillGrid() {
    // The row is read before clear(), which drops the current cell; no current row (-1) counts as
    // row 0.
    const int row = std::max(0, TypLiekovGrid->currentRow());
    const TPatGridContent g = NameMode ? FData.FillRemedyGrid(TypeId, TypLiekovGrid->width()) : FData.FillTreatmentTypeGrid(TypLiekovGrid->width());
    TypLiekovGrid->clear();
    TypLiekovGrid->setColumnCount(2);
    TypLiekovGrid->setHorizontalHeaderLabels(g.Headers.size() >= 2 ? g.Headers.mid(0, 2) : QStringList{});
    TypLiekovGrid->setRowCount(g.RowCount() - 1);
    for (int r = 0; r < int(g.Rows.size()); ++r)
        for (int c = 0; c < 2 && c < g.Rows[size_t(r)].size(); ++c)
            TypLiekovGrid->setItem(r, c, new QTableWidgetItem(g.Rows[size_t(r)][c]));
    // The old position is kept where it still exists: with the last of 5 rows (row 4) deleted,
    // min(4, 3) selects row 3. An empty grid gives min(0, -1) = -1, which means no current cell.
    TypLiekovGrid->setCurrentCell(std::min(row, TypLiekovGrid->rowCount() - 1), 1);
    // Called directly because an empty grid may send no selection signal, and the field and
    // buttons must still follow.
    TypLiekovGridClick();
}

// The id is parsed from the text in column 0. No row, a missing cell or text that is not a number
// all give -1.
int TEditTypeForm::GetSelectedId() const {
    const int row = TypLiekovGrid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? TypLiekovGrid->item(row, 0) : nullptr;
    bool ok = false;
    const int id = item ? item->text().trimmed().toInt(&ok) : -1;
    return ok ? id : -1;
}

// The grid stays usable during an edit, so the selected row can differ from the entry being
// changed; a save goes by EditId, not by the selection.
void TEditTypeForm::UpdateButtons() {
    const bool browsing = EditId == -1;
    const bool hasId = GetSelectedId() != -1;
    NewButton->setEnabled(browsing);
    EditButton->setEnabled(browsing && hasId);
    DeleteButton->setEnabled(browsing && hasId);
    SaveButton->setEnabled(!browsing);
    CancelButton->setEnabled(!browsing);
    TypLiekuEdit->setReadOnly(browsing);
}

void TEditTypeForm::TypLiekovGridClick() {
    const int row = TypLiekovGrid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? TypLiekovGrid->item(row, 1) : nullptr;
    // Only while browsing does the field follow the grid; otherwise moving the selection would
    // overwrite what is being typed.
    if (EditId == -1) TypLiekuEdit->setText(item ? item->text() : QString());
    UpdateButtons();
}

void TEditTypeForm::NewButtonClick() {
    // Set before UpdateButtons, which unlocks the field only when EditId is not -1.
    EditId = -2;
    TypLiekuEdit->clear();
    UpdateButtons();
    TypLiekuEdit->setFocus();
}

void TEditTypeForm::EditButtonClick() {
    const int id = GetSelectedId();
    if (id == -1) return;
    // The field already holds the entry's text from the last selection, so only the id has to be
    // remembered here.
    EditId = id;
    UpdateButtons();
    TypLiekuEdit->setFocus();
}

void TEditTypeForm::DeleteButtonClick() {
    const int id = GetSelectedId();
    if (id == -1) return;
    if (NameMode) {
        // The count is checked first; an exception from the delete itself is reported with the
        // same message.
        bool failed = RemedyUseCount(FData, id) > 0;
        if (!failed) {
            try {
                FData.DeleteRemedy(id);
            } catch (const std::exception&) {
                failed = true;
            }
        }
        if (failed) Prompt().Error(Msg(MsgId::EtNameInUse));
    } else {
        bool failed = TreatmentTypeUseCount(FData, id) > 0;
        if (!failed) {
            try {
                FData.DeleteTreatmentType(QString::number(id));
            } catch (const std::exception&) {
                failed = true;
            }
        }
        if (failed) Prompt().Error(Msg(MsgId::EtTypeInUse));
    }
    // Runs after a refusal too, so the grid shows what the store really holds.
    FillGrid();
}

void TEditTypeForm::SaveButtonClick() {
    const QString text = TypLiekuEdit->text();
    // Both refusals return with EditId untouched, so the dialog stays in edit mode and the input
    // is kept.
    if (text.isEmpty()) {
        Prompt().Error(Msg(MsgId::EtEmptyValue));
        return;
    }
    // The comparison with -1 belongs to the type branch alone; the remedy branch is used as a
    // plain yes or no.
    if (NameMode ? FData.RemedyNameExists(text, TypeId) : FData.TreatmentTypeExists(text) != -1) {
        Prompt().Error(Msg(MsgId::EtExists));
        return;
    }
    if (NameMode) {
        if (EditId == -2) FData.InsertRemedy(text, TypeId);
        else FData.UpdateRemedy(EditId, text);
    } else {
        if (EditId == -2) FData.InsertTreatmentType(text);
        else FData.UpdateTreatmentType(EditId, text);
    }
    // Must come before FillGrid, because the field takes the selected row's text only when nothing
    // is being edited.
    EditId = -1;
    FillGrid();
    // The entry just saved stays selected.
    for (int r = 0; r < TypLiekovGrid->rowCount(); ++r)
        if (TypLiekovGrid->item(r, 1) && TypLiekovGrid->item(r, 1)->text() == text) TypLiekovGrid->setCurrentCell(r, 1);
    UpdateButtons();
}

void TEditTypeForm::CancelButtonClick() {
    // Reset before the grid handler runs, so the selected entry's text replaces the abandoned
    // input. The dialog then closes, and if it is shown again it starts in browsing state.
    EditId = -1;
    UpdateButtons();
    TypLiekovGridClick();
    reject();
}

void TEditTypeForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Cancel is enabled only during an edit, so Escape then also resets EditId; the QDialog
        // default would merely reject and leave it set.
        if (CancelButton->isEnabled()) CancelButtonClick();
        else reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace galv
