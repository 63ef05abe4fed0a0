#pragma once
// The history tab: the whole course of the current patient as a tree of diagnoses with their
// treatments and the five scales coloured by their change; the text and objects of the node current
// in the tree; a double click jumps to that diagnosis or treatment on its own tab.
#include "patients/ui/patpage.h"

class QAction;
class QMenu;
class QStandardItemModel;
class QTextEdit;
class QTreeView;

namespace galv {

class TObjectList;
class TObjectPopupMenu;

class THistoryPage : public TPatPage {
    Q_OBJECT
public:
    THistoryPage(IPatWindow& window, QWidget* parent);

    QTreeView* HistoryTree;
    QStandardItemModel* HistoryModel;
    QTextEdit* HistoryRichEdit;
    QAction* FindHistoryText;
    // The objects of the diagnosis current in the tree.
    TObjectList* HistoryTreeView;
    TObjectPopupMenu* ObjectPopupMenu;
    QMenu* HistoryMenu;
    QAction *Zobrazidetaily1, *Zobrazivetkyinformcie1, *Skryvetkyinformcieoliebe1;

    // The diagnosis or treatment picked last (-1: none); the rebuilt tree selects it again.
    int HistoryStateId = -1;
    int HistoryTreatmentId = -1;
    void ForgetPick() { HistoryStateId = HistoryTreatmentId = -1; }

    void FillHistory();
    // The pane shows the text and objects of the tree's current node.
    void HistoryTreeChange();
    void HistoryTreeClick();
    // Double click and "Zobraziť detaily": the node's diagnosis or treatment on its own tab.
    void GotoHistoryItem();
    // Right button: the node under pos (if any) is selected; the menu's items follow; the menu opens
    // there unless popup is false (tests).
    void HistoryTreeMouseDown(const QPoint& pos, bool popup = true);
    void SetAllHistoryExpanded(bool expanded);
    void HistoryTreeViewDblClick();
    void HistoryTreeViewMouseDown(const QPoint& pos, bool popup = true);

    void Refresh() override { FillHistory(); }
    QTextEdit* FindTarget() const override { return HistoryRichEdit; }
    void SetCaptions() override;
    // The history tree, its text and its objects emptied (another patient file was opened).
    void Clear();

private:
    void build();
    bool FFilling = false;
};

}  // namespace galv
