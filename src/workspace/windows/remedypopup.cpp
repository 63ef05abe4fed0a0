/*
 * Builds one context menu for remedies and captions it anew for each remedy it is opened on.
 * BuildRemedyPopup stores the remedy, the owner window and the click point; the commands work from
 * these stored values, so it has to run first, and they do nothing while the number is negative.
 * The filter and materia medica commands leave through callbacks set from outside, while the
 * relation commands read the workspace and show their result in the balloon at the stored point.
 */
#include "workspace/windows/remedypopup.h"

#include <QMenu>
#include <QWidget>

#include "ground/messages/messages.h"
#include "workspace/core/remedyrelations.h"
#include "workspace/core/workspace.h"
#include "toolkit/application.h"
#include "toolkit/balloon.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
// The position is the relation kind: entry k names the item whose click asks for kind k, so the
// order must match the kinds and the captions.
constexpr const char* kRelationItemNames[kRemedyRelationKinds] = {
    "AntidotedByMenuItem",    "AntidotesMenuItem",     "FollowsWellmenuItem",
    "FollowedWellByMenuItem", "ComplementaryMenuItem", "IncompatibleMenuItem"};
constexpr int kSingleRelationMs = 30000;
constexpr int kAllRelationsMs = 120000;
}  // namespace

TRemedyPopup::TRemedyPopup(TWorkspace& ws, TBalloonHint* balloon, QWidget* menuParent)
    : QObject(menuParent), FWs(ws), FBalloon(balloon) {
    NegativeFilterPopupMenu = new QMenu(menuParent);
    NegativeFilterPopupMenu->setObjectName(QStringLiteral("NegativeFilterPopupMenu"));
    // Items start without text because BuildRemedyPopup sets it later. The handler is copied into
    // the connection, since this helper ends with the constructor.
    auto item = [this](QMenu* menu, const char* name, auto handler) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [handler] { Guarded(handler); });
        return a;
    };
    AddToNegativeFilterMenuItem =
        item(NegativeFilterPopupMenu, "AddToNegativeFilterMenuItem", [this] { AddToNegativeFilterMenuItemClick(); });
    DisplayRemMMMenuItem = item(NegativeFilterPopupMenu, "DisplayRemMMMenuItem", [this] { DisplayRemMMMenuItemClick(); });
    DisplayRemSynMMMenuItem =
        item(NegativeFilterPopupMenu, "DisplayRemSynMMMenuItem", [this] { DisplayRemSynMMMenuItemClick(); });
    NegativeFilterPopupMenu->addSeparator();
    RemedyRelationsMenuItem = NegativeFilterPopupMenu->addMenu(Msg(MsgId::PopupRelations));
    RemedyRelationsMenuItem->setObjectName(QStringLiteral("RemedyRelationsMenuItem"));
    AllRelationsMenuItem = item(RemedyRelationsMenuItem, "AllRelationsMenuItem", [this] { RemedyRelationsMenuItemClick(); });
    RemedyRelationsMenuItem->addSeparator();
    // Each item captures its own copy of k and so keeps its kind after the loop.
    for (int k = 0; k < kRemedyRelationKinds; ++k)
        RelationItems[k] = item(RemedyRelationsMenuItem, kRelationItemNames[k], [this, k] { RelationMenuItemClick(k); });
    // The enabled state is worked out again at each opening, so it follows the callbacks' current
    // answers.
    connect(NegativeFilterPopupMenu, &QMenu::aboutToShow, this, &TRemedyPopup::NegativeFilterPopupMenuPopup);
}

QString TRemedyPopup::RemedyName() const {
    return FPopupRemedy >= 0 && FPopupRemedy < FWs.FRemedyNames.size() ? FWs.FRemedyNames[FPopupRemedy] : QString();
}

void TRemedyPopup::BuildRemedyPopup(QWidget* owner, const QPoint& point, int32_t remId) {
    FPopupRemedy = remId;
    FOwner = owner;
    // Captions 0 to 2 belong to the top items, 3 to the submenu, 4 to all relations and 5 + k to
    // relation kind k, so kind 2 takes captions[7].
    const QStringList captions = RemedyPopupCaptions(RemedyName());
    AddToNegativeFilterMenuItem->setText(captions[0]);
    DisplayRemMMMenuItem->setText(captions[1]);
    DisplayRemSynMMMenuItem->setText(captions[2]);
    RemedyRelationsMenuItem->setTitle(captions[3]);
    AllRelationsMenuItem->setText(captions[4]);
    for (int k = 0; k < kRemedyRelationKinds; ++k) RelationItems[k]->setText(captions[5 + k]);
    FPoint = point;
    NegativeFilterPopupMenuPopup();
}

void TRemedyPopup::Popup(QWidget* owner, const QPoint& point, int32_t remId, const QPoint& globalPos) {
    BuildRemedyPopup(owner, point, remId);
    NegativeFilterPopupMenu->popup(globalPos);
}

void TRemedyPopup::NegativeFilterPopupMenuPopup() {
    // The order of the tests matters: calling an unset std::function throws, and a negative number
    // must not reach the callback. Either case greys the item.
    DisplayRemMMMenuItem->setEnabled(HasMMText && FPopupRemedy >= 0 && HasMMText(FPopupRemedy));
    DisplayRemSynMMMenuItem->setEnabled(HasSynMMRemedy && FPopupRemedy >= 0 && HasSynMMRemedy(FPopupRemedy));
}

void TRemedyPopup::AddToNegativeFilterMenuItemClick() {
    if (FPopupRemedy < 0 || !AddNegativeFilterRemedy) return;
    AddNegativeFilterRemedy(FPopupRemedy);
}

void TRemedyPopup::DisplayRemMMMenuItemClick() {
    if (FPopupRemedy < 0 || !HasMMText || !ShowMMRemedy) return;
    TWaitCursor wait;
    // Asked again because the command is public and can run without the menu having been opened.
    if (HasMMText(FPopupRemedy)) ShowMMRemedy(FPopupRemedy);
}

void TRemedyPopup::DisplayRemSynMMMenuItemClick() {
    if (FPopupRemedy < 0 || !HasSynMMRemedy || !ShowSynMMRemedy) return;
    TWaitCursor wait;
    if (HasSynMMRemedy(FPopupRemedy)) ShowSynMMRemedy(FPopupRemedy);
}

void TRemedyPopup::RelationMenuItemClick(int kind) {
    if (FPopupRemedy < 0) return;
    const QString text = RelationBalloonText(GetRemedyRelations(FWs, FPopupRemedy, kind), FWs.FRemedyAbbrevs);
    // FOwner is a QPointer, so a window destroyed since the click arrives as null and not as a
    // dangling pointer.
    FBalloon->ShowBalloon(FOwner, FPoint, RelationCaption(kind, RemedyName()), text, kSingleRelationMs);
}

void TRemedyPopup::RemedyRelationsMenuItemClick() {
    if (FPopupRemedy < 0) return;
    std::vector<std::vector<int32_t>> lists;
    {
        // The block ends the wait cursor before the balloon is shown. The lists are gathered in
        // kind order.
        TWaitCursor wait;
        for (int k = 0; k < kRemedyRelationKinds; ++k) lists.push_back(GetRemedyRelations(FWs, FPopupRemedy, k));
    }
    FBalloon->ShowBalloon(FOwner, FPoint, MsgFmt(MsgId::PopupAllRelations, {RemedyName()}),
                          AllRelationsHtml(lists, RemedyName(), FWs.FRemedyAbbrevs), kAllRelationsMs);
}

}  // namespace galv
