/*
 * Lists the remedies of one rubric with their grades: FillSymptomRemedies reads the rows for a
 * symptom id and hands them to the model, whose reset refreshes the tree. Bind has to come first,
 * because without a workspace both filling and searching return at once. Text typed into the tree
 * is caught by the event filter and becomes an incremental search over the same rows.
 */
#include "workspace/windows/symremform.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "ground/messages/messages.h"
#include "storage/gui/formfont.h"
#include "storage/gui/windowplace.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/rubricclipboard.h"
#include "toolkit/application.h"
#include "toolkit/balloon.h"
#include "workspace/windows/remedyform.h"
#include "toolkit/waitcursor.h"

namespace galv {

void TSymRemModel::SetRows(std::vector<TSymRemNodeRec> rows) {
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

int32_t TSymRemModel::RemIdAt(int row) const {
    // The test for a negative row must come before the cast, which would turn -1 into a huge
    // index. With 3 rows, 0 to 2 give an id and 3 gives -1.
    return row >= 0 && row < static_cast<int>(FRows.size()) ? FRows[static_cast<size_t>(row)].RemId : -1;
}

bool TSymRemModel::PolychrestAt(int row) const {
    return row >= 0 && row < static_cast<int>(FRows.size()) && FRows[static_cast<size_t>(row)].Polychrest;
}

int TSymRemModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

// No range check here, so row must be below rowCount.
QVariant TSymRemModel::SecondColumn(int row) const { return FRows[static_cast<size_t>(row)].Grade; }

QVariant TSymRemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Msg(section == 0 ? MsgId::ColumnAbbrev : MsgId::ColumnGrade);
}

TSymRemForm::TSymRemForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SymRemForm"));
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::SymRemFormCaption));
    resize(260, 420);
    FModel = new TSymRemModel(this);
    FTree = MakeRemedyListView(this, "SymRemTree", FModel);
    FTree->header()->resizeSection(0, 100);
    FTree->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTree);
}

void TSymRemForm::Bind(TWorkspace* ws) {
    FWs = ws;
    FModel->Bind(ws);
}

void TSymRemForm::FillSymptomRemedies(int32_t symId) {
    if (!FWs) return;
    TWaitCursor wait;
    FModel->SetRows(symId < 0 ? std::vector<TSymRemNodeRec>{} : ReadSymptomRemedies(*FWs, symId));
    FTree->clearSelection();
}

void TSymRemForm::Clear() { FModel->SetRows({}); }

void TSymRemForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // restored from the taskbar: it stays where the user left it
    // Centred on the main window each time it comes up.
    if (QWidget* owner = parentWidget()) CentreOn(this, owner);
    // Sent only for shows made by the program, since the spontaneous ones have already returned
    // above.
    emit Shown();
}

void TSymRemForm::IncrementalSearch(const QString& typed) {
    if (!FWs) return;
    FocusRemedyByName(FTree, *FWs, FTyped.Add(typed, kIncrementalSearchTimeoutMs),
                      [this](int row) { return FModel->RemIdAt(row); });
}

bool TSymRemForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FTree) return QWidget::eventFilter(watched, event);
    const QString text = TypedSearchText(event);
    // Events that carry no search text go on to the tree, which handles them itself.
    if (text.isEmpty()) return false;
    Guarded([&] { IncrementalSearch(text); });
    // Consumed even when no remedy matches, so that the tree's built-in keyboard search does not
    // act on the same key.
    return true;
}

}  // namespace galv
