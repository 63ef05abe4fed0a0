#include "workspace/windows/symremform.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "app/messages/messages.h"
#include "storage/gui/formfont.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/windows/application.h"
#include "workspace/windows/balloon.h"
#include "workspace/windows/remedyform.h"
#include "workspace/windows/waitcursor.h"

namespace galv {

void TSymRemModel::SetRows(std::vector<TSymRemNodeRec> rows) {
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

int TSymRemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TSymRemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TSymRemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(FRows.size())) return {};
    const TSymRemNodeRec& r = FRows[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 1) return r.Grade;
            return FWs && r.RemId >= 0 && r.RemId < FWs->FRemedyAbbrevs.size() ? FWs->FRemedyAbbrevs[r.RemId] : QString();
        case Qt::DecorationRole: return index.column() == 0 ? QVariant(RemedyNodeIcon(r.Polychrest)) : QVariant();
        case Qt::FontRole:
            if (r.Polychrest) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::UserRole: return r.RemId;
        default: return {};
    }
}

QVariant TSymRemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Msg(section == 0 ? MsgId::ColumnAbbrev : MsgId::ColumnGrade);
}

Qt::ItemFlags TSymRemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TSymRemModel::mimeTypes() const { return {QString::fromLatin1(kRemedyListMimeType)}; }

QMimeData* TSymRemModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int32_t> remIds;
    std::set<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && rows.insert(i.row()).second) remIds.push_back(FRows[static_cast<size_t>(i.row())].RemId);
    if (remIds.empty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRemedyListMimeType), EncodeRemedyList(remIds));
    return data;
}

Qt::DropActions TSymRemModel::supportedDragActions() const { return Qt::CopyAction; }

TSymRemForm::TSymRemForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SymRemForm"));
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::SymRemFormCaption));
    resize(260, 420);
    FModel = new TSymRemModel(this);
    FTree = new QTreeView(this);
    FTree->setObjectName(QStringLiteral("SymRemTree"));
    FTree->setModel(FModel);
    FTree->setRootIsDecorated(false);
    FTree->setUniformRowHeights(true);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setDragEnabled(true);
    FTree->setDragDropMode(QAbstractItemView::DragOnly);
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
    // Centred on the main window each time it comes up.
    if (QWidget* owner = parentWidget()) {
        const QRect o = owner->frameGeometry();
        move(o.center() - QPoint(width() / 2, height() / 2));
    }
    emit Shown();
}

void TSymRemForm::IncrementalSearch(const QString& typed) {
    if (!FWs) return;
    FocusRemedyByName(FTree, *FWs, FTyped.Add(typed, kIncrementalSearchTimeoutMs),
                      [this](int row) { return FModel->Rows()[static_cast<size_t>(row)].RemId; });
}

bool TSymRemForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FTree || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && !text.isEmpty() && text.at(0).isPrint() && text != QStringLiteral(" ")) {
        Guarded([&] { IncrementalSearch(text); });
        return true;
    }
    return false;
}

}  // namespace galv
