#pragma once
// The desktop area of the main window: the vertical bar of desktop buttons, the caption of the
// current desktop and the desktop tree, bound to the case's desktops.
#include <QElapsedTimer>
#include <QObject>
#include <QTreeView>
#include <functional>
#include <set>

#include "workspace/desktop/desktops.h"

class QAction;
class QLabel;
class QMimeData;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolBar;

namespace galv {

class TDesktopTreeModel;

// Message boxes and questions of the desktops go through the program's prompt.
void InstallDesktopPromptHooks(TDesktopHooks& hooks);

class TDesktopTree : public QTreeView {
    Q_OBJECT
public:
    TDesktopTree(TDesktopTreeModel* model, QWidget* parent = nullptr);
    TDesktopTreeModel* DesktopModel() const { return FModel; }
    // Puts the nodes' selection, focus and expansion into the view.
    void ApplyNodeState();
    void CopyToClipboard();
    void PasteFromClipboard();
    // Incremental search: a rubric matches by the start of its name, a remedy by the start of its
    // abbreviation, lower-cased (and without diacritics in repertories with such texts); the typed
    // letters of the last second count, from the focused node on over the visible ones.
    void keyboardSearch(const QString& search) override;
    static constexpr int kIncrementalSearchTimeoutMs = 1000;

    // The command behind a click on a column header (0 "Rubrika", 1 "Váha"); without it the desktops
    // are sorted by that column directly.
    std::function<void(int column)> SortByColumn;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TDesktopTreeModel* FModel;
    bool FApplying = false;
    int FAutoWidth = 295;
    std::set<const TDesktopNode*> FExpanded;
    QElapsedTimer FSearchTyped;
    QString FSearchBuffer;
};

class TDesktopPanel : public QObject {
    Q_OBJECT
public:
    // window: where the desktop stepping and renaming shortcuts live.
    TDesktopPanel(TDesktops& desktops, QListWidget* bar, QLabel* caption, QWidget* treePanel, QWidget* window);

    TDesktopTree* Tree() const { return FTree; }
    TDesktopTreeModel* Model() const { return FModel; }
    QListWidget* Bar() const { return FBar; }
    void RefreshBar();
    // The commands of the bar's popup menus and actions.
    void AddDesktopCommand();
    void RenameDesktopCommand(int index);
    void DeleteDesktopCommand(int index);
    void PasteIntoDesktop(int index);
    // A drop of desktop rubrics onto the button of desktop index.
    bool DropRubricsOnDesktop(int index, const QMimeData* data);

    // The desktop's command buttons go onto bar; the same commands make the tree's popup menu.
    void AddCommandButtons(QToolBar* bar);

    QAction* DesktopUpAction = nullptr;
    QAction* DesktopDownAction = nullptr;
    QAction* RenameDesktopAction = nullptr;
    QAction* ChangeWeightAction = nullptr;  // F6 while the desktop has the focus
    QMenu* TreePopupMenu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowBarMenu(const QPoint& pos);
    void ItemRenamed(QListWidgetItem* item);

    TDesktops& FDesktops;
    QListWidget* FBar;
    QLabel* FCaption;
    TDesktopTreeModel* FModel;
    TDesktopTree* FTree;
    bool FFillingBar = false;
};

}  // namespace galv
