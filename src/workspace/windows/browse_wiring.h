#pragma once
// Wiring of the repertory browsing to the main window: the tree page, the rubric details of the
// search list's and tree's popup menu (and two items of the desktop's), the balloon hint, the
// symptom-remedy window, the remedy popup and the remedy list window. The main window creates one
// and forwards its page changes, reloads and deferred actions to it.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <string>

class QAbstractItemView;
class QAction;
class QTreeView;
class QWidget;

namespace galv {

class TBalloonHint;
class TMainForm;
class TRemedyPopup;
class TRepTreePage;
class TSymRemForm;
struct TOpenRepertoryResult;

class TBrowseWiring : public QObject {
    Q_OBJECT
public:
    explicit TBrowseWiring(TMainForm& form);
    ~TBrowseWiring() override;

    TRepTreePage* Page() const { return FPage; }
    TBalloonHint* Balloon() const { return FBalloon; }
    TRemedyPopup* RemedyPopup() const { return FPopup; }

    // The symptom-remedy window, made by the main block after the main window.
    void BindSymRemForm(TSymRemForm* form);

    // Page change of the search area.
    void SearchPageControlChange();
    // The remedies column or its grades or their order changed: the tree again from the top.
    void ReloadRepTree();
    // The deferred actions: refill the symptom-remedy window; end a centred jump.
    void WMShowSymptomRemedies();
    void WMRepTreeSelection();
    // A repertory closes: its trees and the symptom-remedy list go.
    void RepertoryClosing();
    // Visibility of the items that depend on the open repertory.
    void ApplyRepertoryResult(const TOpenRepertoryResult& result);
    // The remedies of a family of the family grid in the balloon.
    void ShowFamilyRemedies(int familyIndex, const QPoint& globalAnchor);
    // The catalogue was loaded again: the remedy list follows.
    void RemedyListReloaded();

    // The rubric's remedies, note (none when empty) or English original in the balloon, at a point of
    // host (also the synthetic materia medica's rubrics).
    void ShowRubricRemedies(int32_t symId, QWidget* host, const QPoint& anchor);
    void ShowRubricNote(int32_t symId, QWidget* host, const QPoint& anchor);
    void ShowEnglishOriginal(int32_t symId, QWidget* host, const QPoint& anchor);

    // The rubric the popup commands work on: the tree's focused rubric on the tree page, else the
    // search list's focused rubric; -1 when none.
    int32_t CurrentRubric() const;

    // The commands of ListSymptomPopupMenu.
    void DisplayRemediesMenuItemClick();
    void XRefMenuItemClick();
    void FindRepMenuItemClick();
    void DisplayNoteMenuItemClick();
    void CopyTextClipboardMenuItemClick();
    void EnglishOrigMenuItemClick();
    void ListSymptomPopupMenuPopup();
    // The desktop popup's two items.
    void ActiveTreeDisplayNoteMenuItemClick();
    void CopyTextclpMenuItemClick();
    void TreePopupMenuPopup();

    QAction* DisplayRemediesMenuItem = nullptr;
    QAction* XRefMenuItem = nullptr;
    QAction* FindRepMenuItem = nullptr;
    QAction* DisplayNoteMenuItem = nullptr;
    QAction* CopyTextClipboardMenuItem = nullptr;
    QAction* N12 = nullptr;
    QAction* EnglishOrigMenuItem = nullptr;
    QAction* ActiveTreeDisplayNoteMenuItem = nullptr;
    QAction* CopyTextclpMenuItem = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The balloon goes when the view's focus or selection moves.
    void HideBalloonOnChange(QAbstractItemView* view);
    bool OnTreePage() const;
    // Where the focused node of the list in use stands, in the main window's coordinates: the balloon's
    // anchor, 5 pixels right of and below its top-left corner.
    QPoint NodeAnchor() const;
    std::string RubricText(int32_t symId) const;
    int32_t FocusedDesktopRubric() const;
    void ShowRemedyPopup(QWidget* owner, int remId, const QPoint& globalPos);
    void RemoveRemedyFromGrids(int32_t remId);

    TMainForm& F;
    TBalloonHint* FBalloon;
    TRepTreePage* FPage;
    TRemedyPopup* FPopup;
    TSymRemForm* FSymRem = nullptr;
};

}  // namespace galv
