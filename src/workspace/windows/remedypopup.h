#pragma once
// The remedy popup of the main window (NegativeFilterPopupMenu): wherever a remedy is shown, the right
// button offers to put it into the current desktop's negative filter, to show it in the materia
// medica windows, and its relations to other remedies in a balloon beside the click.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace galv {

class TBalloonHint;
class TWorkspace;

class TRemedyPopup : public QObject {
    Q_OBJECT
public:
    TRemedyPopup(TWorkspace& ws, TBalloonHint* balloon, QWidget* menuParent);

    // What the popup asks of the other windows; unset ones answer no and do nothing.
    std::function<void(int32_t remId)> AddNegativeFilterRemedy;
    std::function<bool(int32_t remId)> HasMMText;
    std::function<void(int32_t remId)> ShowMMRemedy;
    std::function<bool(int32_t remId)> HasSynMMRemedy;
    std::function<void(int32_t remId)> ShowSynMMRemedy;

    // BuildRemedyPopup: the remedy, the window clicked in and the click in its client coordinates.
    void BuildRemedyPopup(QWidget* owner, const QPoint& point, int32_t remId);
    // Prepares and opens the menu at the click's screen position.
    void Popup(QWidget* owner, const QPoint& point, int32_t remId, const QPoint& globalPos);
    // The evaluation forgets the remedy.
    void Reset() { FPopupRemedy = -1; }
    int32_t PopupRemedy() const { return FPopupRemedy; }

    // The menu commands.
    void AddToNegativeFilterMenuItemClick();
    void DisplayRemMMMenuItemClick();
    void DisplayRemSynMMMenuItemClick();
    void RelationMenuItemClick(int kind);
    void RemedyRelationsMenuItemClick();

    QMenu* NegativeFilterPopupMenu;
    QAction* AddToNegativeFilterMenuItem;
    QAction* DisplayRemMMMenuItem;
    QAction* DisplayRemSynMMMenuItem;
    QMenu* RemedyRelationsMenuItem;
    QAction* AllRelationsMenuItem;
    QAction* RelationItems[6];  // AntidotedBy, Antidotes, FollowsWell, FollowedWellBy, Complementary, Incompatible

private:
    void NegativeFilterPopupMenuPopup();
    QString RemedyName() const;

    TWorkspace& FWs;
    TBalloonHint* FBalloon;
    int32_t FPopupRemedy = -1;
    QPointer<QWidget> FOwner;
    QPoint FPoint;
};

}  // namespace galv
