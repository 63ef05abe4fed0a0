// The browser's hit list: mouse, keys, type-ahead, its popup menu and the header with the sort arrow.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTimer>

#include "ground/messages/messages.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmrender.h"
#include "materia_medica/ui/mmtabstrip.h"
#include "storage/base/codepage.h"

namespace galv::mm {

namespace {

// The header draws the sort column's arrow itself: the caption left, a small triangle at the right end.
class THitHeader : public QHeaderView {
public:
    // Column and direction are kept as references to the form's own sort fields, so a repaint
    // shows the current sort without the header being told. Passing temporaries here would leave
    // the references dangling.
    THitHeader(QWidget* parent, const int& column, const bool& ascending)
        : QHeaderView(Qt::Horizontal, parent), FColumn(column), FAscending(ascending) {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override {
        p->save();
        p->fillRect(rect, palette().button());
        p->setPen(palette().color(QPalette::Mid));
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        const QString caption = model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
        // The caption is top aligned in a box that starts a fifth of the height down: in a header
        // 20 pixels high it begins 4 pixels below the top.
        const QRect text(rect.left(), rect.top() + rect.height() / 5, rect.width(), rect.height() - rect.height() / 5);
        p->setPen(palette().color(QPalette::ButtonText));
        if (logical == FColumn) {
            // The triangle is 8 pixels wide and sits by the right edge. With r = 99 its base runs
            // from x = 86 to 94 and its tip is at 90, at the top for ascending and at the bottom
            // for descending. The caption's box ends 14 pixels early to stay clear of it.
            const int r = rect.right(), up = rect.top() + 6, down = rect.bottom() - 6;
            const int tip = FAscending ? up : down, base = FAscending ? down : up;
            p->setPen(Qt::white);
            p->drawLine(r - 9, tip, r - 5, base);
            p->setPen(WindowsColor(0x808080));
            p->drawLine(r - 5, base, r - 13, base);
            p->drawLine(r - 13, base, r - 9, tip);
            p->setPen(palette().color(QPalette::ButtonText));
            p->drawText(text.adjusted(5, 0, -14, 0), Qt::AlignLeft | Qt::AlignTop, caption);
        } else {
            p->drawText(text, Qt::AlignHCenter | Qt::AlignTop, caption);
        }
        p->restore();
    }

private:
    const int& FColumn;
    const bool& FAscending;
};

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Digits and punctuation are not type-ahead keys; releasing one ends the prefix typed so far.
bool IsTypeAheadKey(int key) { return key == Qt::Key_Space || (key >= Qt::Key_A && key <= Qt::Key_Z); }

bool IsMoveKey(int key) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The filter goes on both the grid and its viewport because mouse events arrive at the viewport
// and key events at the grid itself.
void TMainMMForm::SetupHitList() {
    StringGrid1->setHorizontalHeader(new THitHeader(StringGrid1, FSortColumn, FSortAscending));
    StringGrid1->horizontalHeader()->setSortIndicatorShown(false);
    StringGrid1->viewport()->installEventFilter(this);
    StringGrid1->installEventFilter(this);
    // Each typed letter restarts this one-second timer, so a longer pause makes the next letter
    // begin a new prefix.
    FTypeAheadTimer = new QTimer(this);
    FTypeAheadTimer->setSingleShot(true);
    FTypeAheadTimer->setInterval(1000);
    connect(FTypeAheadTimer, &QTimer::timeout, this, [this] { FTypeAhead.clear(); });

    HitListPopupMenu = new QMenu(StringGrid1);
    HitListPopupMenu->setObjectName(QStringLiteral("HitListPopupMenu"));
    HitListPopupMenu->addAction(Msg(MsgId::MMShowPreview), this, [this] { ShowPreviewMenuItemClick(); })
        ->setObjectName(QStringLiteral("ShowPreviewMenuItem"));
    HitListPopupMenu->addAction(Msg(MsgId::MMShowMateriaMedica), this, [this] { ShowMateriaMedicaMenuItemClick(); })
        ->setObjectName(QStringLiteral("ShowMateriaMedicaMenuItem"));
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A scroll area reports this position in viewport coordinates, so it is mapped from the
        // viewport; mapping from the grid would shift the menu by the header's height.
        HitListPopupMenu->popup(StringGrid1->viewport()->mapToGlobal(pos));
    });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        SortList(col);
        // Sorting can put another hit in the current row, so remedy and source are read again
        // afterwards. The tabs are not rebuilt here.
        const int row = StringGrid1->currentIndex().row() + 1;
        if (row >= 1 && row < FVisible.RowCount()) {
            FCurrentRemedy = FVisible.Cells(0, row);
            TakeSourceOfRow(row);
        }
        FocusOrRefreshPreview();
    });
}

// Returning true keeps the event from the grid, false lets the grid handle it too.
bool TMainMMForm::HitListEvent(QObject* watched, QEvent* e) {
    if (watched == StringGrid1->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The first press after a double click that opened a row goes to the grid alone,
            // without SelectResult.
            if (FSkipMouseDown) {
                FSkipMouseDown = false;
                return false;
            }
            FTypeAhead.clear();
            FTypeAheadTimer->stop();
            const QModelIndex i = StringGrid1->indexAt(m->position().toPoint());
            if (i.isValid()) SelectResult(i.row() + 1, m->button());
            return m->button() == Qt::RightButton;  // the row is current already; the popup follows
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            FTypeAhead.clear();
            FTypeAheadTimer->stop();
            const int row = StringGrid1->currentIndex().row() + 1;
            // Row 0 of FVisible is the header, so grid row n is FVisible row n + 1. With three
            // hits RowCount is 4 and the valid rows are 1 to 3.
            if (FClickedRow > 0 && row >= 1 && row < FVisible.RowCount()) {
                FCurrentRemedy = FVisible.Cells(0, row);
                TakeSourceOfRow(row);
                if (FHooks.OpenPreview) FHooks.OpenPreview(FCurrentRemedy, FCurrentPack, FCurrentSource);
                FSkipMouseDown = true;
            }
            return true;
        }
        return false;
    }
    if (watched != StringGrid1) return false;
    if (e->type() == QEvent::FocusOut) FEnterPressed = false;
    if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (IsEnterKey(k->key()) && !k->isAutoRepeat()) {
            // The list acts on the release of an Enter pressed in it, not on the release of the Enter
            // that searched in the query box or closed a dialog and left the focus here.
            if (!FEnterPressed) return true;
            FEnterPressed = false;
        }
        // Keys act on release, when the grid has already moved its current row. A held arrow key
        // also acts on its repeats, so the tabs keep up; a held letter or Enter counts once.
        if (!k->isAutoRepeat() || IsMoveKey(k->key())) HitListKeyRelease(k->key(), k->text());
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Letters belong to the type-ahead, not to the view's own keyboard search.
        if (IsTypeAheadKey(k->key()) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return true;
        if (IsEnterKey(k->key())) {
            FEnterPressed = true;
            return true;
        }
        // Rows are selected whole: Home and End go to the first and the last row, not along the row.
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        if (plain && (k->key() == Qt::Key_Home || k->key() == Qt::Key_End)) {
            // The header row is not counted: four rows in FVisible make grid row 2 the last. An
            // empty list still swallows the key.
            const int rows = FVisible.RowCount() - 1;
            if (rows > 0) StringGrid1->selectRow(k->key() == Qt::Key_Home ? 0 : rows - 1);
            return true;
        }
    }
    return false;
}

void TMainMMForm::HitListKeyRelease(int key, const QString& text) {
    const int row = StringGrid1->currentIndex().row() + 1;
    FClickedRow = row;
    if (IsEnterKey(key)) {
        if (row > 0 && row < FVisible.RowCount()) {
            TakeSourceOfRow(row);
            if (FHooks.OpenPreview) FHooks.OpenPreview(FVisible.Cells(0, row), FCurrentPack, FCurrentSource);
        }
        // Enter leaves a pending prefix in place and gives it another second.
        FTypeAheadTimer->start();
    } else if (IsTypeAheadKey(key) && !text.isEmpty()) {
        // "a" and then "r" within a second search for "a" and then for "ar".
        FTypeAhead += text;
        FTypeAheadTimer->start();
    } else {
        FTypeAhead.clear();
        FTypeAheadTimer->stop();
    }
    if (!FTypeAhead.isEmpty()) FindResultRow(FTypeAhead);
    if (IsMoveKey(key) && row >= 1 && row < FVisible.RowCount()) {
        TakeSourceOfRow(row);
        const std::string remedy = FVisible.Cells(0, row);
        // Neighbouring hits may belong to one remedy. The source is then updated but the tabs are
        // left alone, and case does not count as a difference.
        if (cp1250::toUpper(remedy) != cp1250::toUpper(FCurrentRemedy)) {
            FCurrentRemedy = remedy;
            BuildRemedyTabs(remedy);
        }
    }
    FocusOrRefreshPreview();
}

void TMainMMForm::FindResultRow(const QString& prefix) {
    // The prefix is converted to code page 1250 to match the cells. The mm:: is needed because
    // this method hides the free function of the same name. Without a match nothing changes.
    const int row = mm::FindResultRow(FVisible, cp1250::fromUnicode(prefix));
    if (row < 1) return;
    // FBuilding is set only around the selection made by code, and must be cleared before the
    // steps that follow.
    FBuilding = true;
    StringGrid1->selectRow(row - 1);
    FBuilding = false;
    FCurrentRemedy = FVisible.Cells(0, row);
    TakeSourceOfRow(row);
    SelectRemedyByAbbrev(FCurrentRemedy);
    BuildRemedyTabs(FCurrentRemedy);
}

// Sets the source fields only; callers set FCurrentRemedy themselves. A grouped list or a row out
// of range has no single source, so the fields are cleared.
void TMainMMForm::TakeSourceOfRow(int row) {
    if (FUngrouped && row >= 1 && row < FVisible.RowCount()) {
        FCurrentTitle = FVisible.Cells(1, row);
        FCurrentShortName = FVisible.Cells(2, row);
        FCurrentPack = FindGroupRow(FVisible, true, row);
        FCurrentSource = FindSourceOfRow(FVisible, true, row);
    } else {
        ClearCurrentSource();
    }
}

// Call this after TakeSourceOfRow, since the preview gets the current pack and source. When a
// preview was refreshed the focus stays where it is; otherwise the grid takes it.
void TMainMMForm::FocusOrRefreshPreview() {
    const int row = StringGrid1->currentIndex().row() + 1;
    if (FHooks.RefreshPreview && row >= 1 && row < FVisible.RowCount() &&
        FHooks.RefreshPreview(FVisible.Cells(0, row), FCurrentPack, FCurrentSource))
        return;
    if (StringGrid1->isVisible()) StringGrid1->setFocus();
}

void TMainMMForm::SelectResult(int row, Qt::MouseButton button) {
    // Stored before the range check, so after an invalid row the popup's preview command does
    // nothing.
    FClickedRow = row;
    if (row < 1 || row >= FVisible.RowCount()) return;
    if (button == Qt::RightButton || StringGrid1->currentIndex().row() + 1 != row) {
        FBuilding = true;
        StringGrid1->selectRow(row - 1);
        FBuilding = false;
    }
    // The row is read back from the grid, so remedy, source and tabs follow what is really
    // selected.
    const int current = StringGrid1->currentIndex().row() + 1;
    if (current < 1 || current >= FVisible.RowCount()) return;
    TakeSourceOfRow(current);
    FCurrentRemedy = FVisible.Cells(0, current);
    BuildRemedyTabs(FCurrentRemedy);
    FocusOrRefreshPreview();
}

void TMainMMForm::ShowPreviewMenuItemClick() {
    FTypeAheadTimer->stop();
    FTypeAhead.clear();
    // The popup works on the row last clicked or reached by key, not on the grid's current index.
    if (FClickedRow < 1 || FClickedRow >= FVisible.RowCount()) return;
    TakeSourceOfRow(FClickedRow);
    if (FHooks.OpenPreview) FHooks.OpenPreview(FVisible.Cells(0, FClickedRow), FCurrentPack, FCurrentSource);
}

void TMainMMForm::ShowMateriaMedicaMenuItemClick() {
    if (FTabs.size() < 2) return;
    int target = 1;  // without a source of its own the first source tab
    if (FCurrentSource >= 0)
        for (size_t i = 0; i < FTabs.size(); ++i)
            if (!FTabs[i].HitList && FTabs[i].PackIndex == FCurrentPack && FTabs[i].SourceId == FCurrentSource) {
                target = static_cast<int>(i);
                break;
            }
    MainPageControl->setCurrentIndex(target);
}

}  // namespace galv::mm
