#pragma once
// Remedy families window. Created hidden by the main window; its tree is filled last at start
// (BuildFamilies), once the remedy catalogue is loaded. It also answers the family analysis.
#include <QList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "workspace/evaluation/families.h"

class QComboBox;
class QMenu;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace galv {

class TDesktops;
class TWorkspace;

class TFamilyForm : public QWidget {
    Q_OBJECT
public:
    explicit TFamilyForm(QWidget* owner = nullptr);
    ~TFamilyForm() override;

    // What the window works on: the workspace (remedy catalogue, base database, repertory texts)
    // and the case's desktops, asked for at each filter command (null: no desktops).
    void Bind(TWorkspace& ws, std::function<TDesktops*()> desktops);

    // Reads the families from the base database and fills the tree. A family whose parent comes
    // after it ("Not a parent-child hierarchy") or a database failure is reported through the
    // prompt and leaves the families read so far; returns false then.
    bool BuildFamilies();
    // The same from families already read (also ReloadFamilies).
    void BuildFamilies(const std::vector<TFamilyRow>& families, const std::vector<TFamilyRemedyRow>& remedies);

    // The index the family analysis reads (IFamilySource).
    const TFamilyIndex& Families() const { return FIndex; }
    void GetFamiliesOfRemedy(int32_t remId, std::vector<int32_t>& famIds) const {
        FIndex.GetFamiliesOfRemedy(remId, famIds);
    }
    // EEvaluation("Families evaluation internal error.") when the id is unknown.
    void GetFamilyInfo(int32_t famId, std::string& name, int32_t& remedyCount) const {
        FIndex.GetFamilyInfo(famId, name, remedyCount);
    }
    // Selects, focuses and shows the family's node; EEvaluation as above when the id is unknown.
    void GotoFamily(int32_t famId);
    // When no node is focused: the first family becomes selected and focused.
    void FocusFirstFamily();

    // FamIds of the selected families in tree order; remedy numbers selected in the remedy list.
    std::vector<int32_t> SelectedFamilies() const;
    std::vector<int32_t> SelectedRemedies() const;
    // FamId of the focused family, -1 when none.
    int32_t FocusedFamily() const;

    // "Pozitívny filter" / "Negatívny filter": a filter rubric of the selected families on the
    // current desktop. False when no family is selected or there is no desktop.
    bool AddFamilyFilter(bool positive);
    // "Hľadať liek" (next false) and "Hľadať ďalší" (next true); false when nothing was found.
    bool FindRemedy(bool next);
    // "Materia Medica": the selected remedies, or the message when none is selected.
    void MateriaMedicaCommand();

    QTreeView* FamiliesTree;
    QTreeView* RemedyTree;
    QComboBox* SearchRemedyCombo;
    QPushButton* FindRemedyButton;
    QPushButton* FindNextButton;
    QPushButton* FilterButton;
    QPushButton* NegativeButton;
    QPushButton* MMButton;
    QMenu* FamiliesPopupMenu;

signals:
    // The synthetic materia medica window should select these remedies and show itself.
    void MateriaMedicaRequested(const QList<int>& remIds);
    // Right button on a remedy: the remedy popup with this window as owner, clientPos in this
    // window's coordinates.
    void RemedyPopupRequested(int remId, const QPoint& clientPos, const QPoint& globalPos);
    // Leaving, scrolling or changing the remedy list: the main window's balloon should go.
    void HideBalloonRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTree();
    void FillRemedies(int32_t node);
    QStandardItem* ItemOfNode(int32_t node) const;
    int32_t NodeOfIndex(const QModelIndex& index) const;
    void FocusNode(int32_t node);
    void AddToHistory(const QString& text);
    void ShowRemedyMenu(const QPoint& pos);
    std::vector<QString> RemedyNames() const;

    TWorkspace* FWs = nullptr;
    std::function<TDesktops*()> FDesktops;
    TFamilyIndex FIndex;
    QStandardItemModel* FFamilyModel;
    QStandardItemModel* FRemedyModel;
    std::vector<QStandardItem*> FItems;  // column-0 item by node index
    int32_t FShownNode = -1;             // the family whose remedies the list shows
};

}  // namespace galv
