// The browser's tab layout: one row, several rows, or rows that follow the mouse, chosen from the
// page control's popup and kept in the settings.
#include <QAbstractScrollArea>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include "ground/messages/messages.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmtabstrip.h"

namespace galv::mm {

// Run this once the views, the query box and the tool buttons exist: their pointers are used
// unchecked, and findChildren sees only the buttons already created, so a later one would not fold
// the tabs.
void TMainMMForm::SetupPageControl() {
    PageControlPopupMenu = new QMenu(MainPageControl);
    PageControlPopupMenu->setObjectName(QStringLiteral("PageControlPopupMenu"));
    auto* group = new QActionGroup(PageControlPopupMenu);
    // The position in this array is the style number kept in the settings: 0 one row, 1 several
    // rows, 2 following the mouse. Reordering the captions would change what a stored number
    // means.
    const MsgId captions[] = {MsgId::MMTabsMinimal, MsgId::MMTabsFull, MsgId::MMTabsAuto};
    for (int style = 0; style < 3; ++style) {
        QAction* a = PageControlPopupMenu->addAction(Msg(captions[style]), this, [this, style] { SetPageControlStyle(style); });
        a->setCheckable(true);
        a->setData(style);
        group->addAction(a);
    }
    // The check marks are taken from the setting at each opening, so they stay right when the
    // style was changed by another route than this menu.
    connect(PageControlPopupMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : PageControlPopupMenu->actions()) a->setChecked(a->data().toInt() == FSettings.PageControlStyle);
    });
    connect(MainPageControl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PageControlPopupMenu->popup(MainPageControl->mapToGlobal(pos)); });
    // This is the opening half of the automatic style; FollowMouseForTabs folds the rows again.
    MainPageControl->MouseMoved = [this] {
        if (FSettings.PageControlStyle == 2 && !MainPageControl->CaptionsFit()) MainPageControl->SetMultiRow(true);
    };
    // The views report mouse moves without a pressed button, so leaving the tabs is seen.
    for (QAbstractScrollArea* view : std::initializer_list<QAbstractScrollArea*>{MMMemo, StringGrid1, RemedyTree}) {
        view->viewport()->setMouseTracking(true);
        view->viewport()->installEventFilter(this);
    }
    for (QToolButton* b : findChildren<QToolButton*>()) {
        b->setMouseTracking(true);
        b->installEventFilter(this);
    }
    SearchComboBox->lineEdit()->installEventFilter(this);
    const int style = FSettings.PageControlStyle;
    // Style 2 sets nothing here, so the control keeps its present layout until the mouse moves.
    if (style == 0 || style == 1) MainPageControl->SetMultiRow(style == 1);
}

void TMainMMForm::SetPageControlStyle(int style) {
    // A number outside 0 to 2 is dropped before it reaches the settings.
    if (style < 0 || style > 2) return;
    FSettings.PageControlStyle = style;
    if (style != 2) MainPageControl->SetMultiRow(style == 1);  // the automatic style waits for the mouse
}

void TMainMMForm::FollowMouseForTabs(QObject* watched, QEvent* e) {
    if (FSettings.PageControlStyle != 2) return;
    bool away = false;
    // Moves count over the three views and the tool buttons, but the query edit counts only when
    // pressed. For example, a move over the text folds the rows, while a move across the edit
    // leaves them open.
    if (e->type() == QEvent::MouseMove)
        away = watched == MMMemo->viewport() || watched == StringGrid1->viewport() || watched == RemedyTree->viewport() ||
               qobject_cast<QToolButton*>(watched);
    else if (e->type() == QEvent::MouseButtonPress)
        away = watched == SearchComboBox->lineEdit();
    if (away && !MainPageControl->CaptionsFit()) MainPageControl->SetMultiRow(false);
}

}  // namespace galv::mm
