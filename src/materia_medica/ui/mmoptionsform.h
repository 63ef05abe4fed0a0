#pragma once
// The options dialog of the materia medica browser: which sources are shown and searched, their order,
// colours and labels; in single-choice mode the one source the browser shows alone.
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "materia_medica/browser/mmbrowsersettings.h"
#include "materia_medica/engine/mmdatabase.h"
#include "materia_medica/engine/mmoptions.h"

class QColor;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace galv::mm {

// One open pack as the dialog lists it.
struct TOptionsPack {
    int PackIndex = -1;  // -1 the main pack
    QString Name;        // the registered name (empty for the main pack)
    std::vector<TSourcesInfo> Sources;
};

struct TOptionNodeRec {
    QString ShortName;
    int SourceId = 0;
    QString Author;
    int DisplayOrder = 0;
    QString Label;
    int Color = -1;  // 0x00BBGGRR, -1 none
    int PackIndex = -1;
    bool Displayable = true;
};

class TMMOptionsForm : public QDialog {
public:
    struct THost {
        std::function<std::vector<TOptionsPack>()> Packs;
        std::vector<TUsedSourceRec>* UsedSources = nullptr;  // the browser's list, replaced by OK
        std::function<void(int packIndex, int sourceId, const QString& label)> SetSourceLabel;
        TMMBrowserSettings* Settings = nullptr;  // window rectangle 1
        // The colour dialog: the chosen colour, nothing when cancelled.
        std::function<std::optional<QColor>(const QColor& initial)> ChooseColor;
        // The pack registration dialog: true when packs were added or removed.
        std::function<bool()> AddRemovePacks;
        int SingleSourceId = -1;
        int SingleMMPack = -1;
    };

    TMMOptionsForm(THost host, QWidget* parent = nullptr);
    void SetSingleChoice();  // before showing
    bool SingleChoice() const { return FSingle; }
    // Packs were added or removed: the list was applied on closing, whichever way the dialog closed.
    bool PacksChanged() const { return FPacksChanged; }
    int ChosenSourceId() const { return FChosenSourceId; }
    int ChosenPackIndex() const { return FChosenPack; }

    void FillList();
    std::vector<TOptionNodeRec> Rows() const;

    void MoveUp();
    void MoveDown();
    void MoveTop();
    void MoveBottom();
    void SelectAll();
    void UnselectAll();
    void Rename();
    void SetSelectedColor(int color);
    void ChooseSelectedColor();
    void OkClick();

    QTreeWidget* MMList;
    QToolBar* ToolBar;
    QToolButton *MoveTopButton, *MoveBottomButton, *IncreasePriorityButton, *DecreasePriorityButton, *SelectAllButton,
        *UnselectAllButton, *RenameButton, *HighlightButton, *AddRemoveMMButton;

    static int FromQColor(const QColor& c);
    static QColor ToQColor(int color);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void Renumber();
    void ApplyList();
    void MoveRows(const std::vector<QTreeWidgetItem*>& rows, const std::function<int(int from, int count)>& target);
    std::vector<QTreeWidgetItem*> SelectedInOrder() const;
    void UpdateButtons();

    THost FHost;
    bool FSingle = false;
    bool FPacksChanged = false;
    bool FOkPressed = false;
    bool FRenumbering = false;
    int FChosenSourceId = -1;
    int FChosenPack = -1;
};

}  // namespace galv::mm
