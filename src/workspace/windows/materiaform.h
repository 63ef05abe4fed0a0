#pragma once
// Synthetic materia medica window "Syntetická Materia medica": the remedies of the catalogue on the
// left; for the chosen ones every rubric of the open repertory holding them, one grade column per
// remedy, with filters that only hide rubrics. Created hidden by the main window, which binds it.
#include <QAbstractTableModel>
#include <QWidget>
#include <functional>

#include "workspace/core/synmm.h"
#include "workspace/windows/remedyform.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class QTreeView;

namespace galv {

class TBalloonHint;
class TMainForm;
class TRemedyPopup;
class TWorkspace;

// The remedies of the catalogue in name order: full names, polychrests bold with image 1.
// The rows, drag format and binding are the remedy window's; one column, disabled remedies grey, and
// a drag carries the remedies in list order.
class TMMRemedyModel : public TRemedyListModel {
    Q_OBJECT
public:
    using TRemedyListModel::TRemedyListModel;
    int RowOf(int32_t remId) const;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};

// The visible rubrics of the list with a grade column per chosen remedy.
class TMMListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int NoteRole = Qt::UserRole + 1;  // column 0: the rubric has a note
    void Bind(const TWorkspace* ws) { FWs = ws; }
    // The list changed (generated or filtered): the visible rows again.
    void Reset(const TSynMMList* list);
    const TMMNode* NodeAt(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    const TWorkspace* FWs = nullptr;
    const TSynMMList* FList = nullptr;
    std::vector<int> FRows;  // node index of each visible row
};

class TMateriaForm : public QWidget {
    Q_OBJECT
public:
    explicit TMateriaForm(QWidget* owner = nullptr);
    // The list model points at our list: it lets go of it before the list goes, since the child
    // views still ask for headers while ~QWidget hides them.
    ~TMateriaForm() override;

    // The main window's workspace, desktops, balloon, remedy popup, diacritics button and word lists.
    void Bind(TMainForm* main);
    // The catalogue was loaded: the remedy list again.
    void RefillRemedies();

    // True when RemedyTree has the remedy; ShowRemedy selects only it and generates.
    bool HasRemedy(int remId) const;
    void ShowRemedy(int remId);
    // Selects exactly these remedies (the families window's command) and generates.
    void ShowRemedies(const std::vector<int32_t>& remIds);

    void ClearMateriaMedica();
    void GenerateMateriaMedica(bool same, bool diff, bool unique);
    void ApplyMMFilters(bool same, bool diff, bool fold, bool useKeywords, bool unique);
    void ApplyKeywordFilter(const QString& text, bool fold);
    static QString RemoveAmpersand(const QString& caption);

    // Handlers.
    void ReportButtonClick();
    void SameSymptomsButtonClick(QAbstractButton* sender);
    void WeightFilterButton1Click(int tag);
    void UniqueSymptomsButtonClick();
    void UniqueMenuItem1Click(int tag);
    void FilterSympButtonClick();
    void HideListButtonClick();
    void EscAction1Execute();
    // The rubric commands on the focused rubric of MMTree.
    void ShowRemediesMenuItemClick();
    void ShowNoteMenuItemClick();
    void AddToDesktopMenuItemClick();
    void EnglishMenuItemClick();
    void MMPopupMenuPopup();
    void MMTreeIncrementalSearch(const QString& typed);
    void RemedyTreeIncrementalSearch(const QString& typed);

    const TSynMMList& List() const { return FList; }
    const TMMFilterState& FilterState() const { return FState; }
    int32_t FocusedRubric() const;

    // Components.
    QTreeView* RemedyTree;
    QTableView* MMTree;
    TMMRemedyModel* RemedyModel;
    TMMListModel* MMModel;
    QToolButton* ReportButton;
    QToolButton* HideListButton;
    QToolButton* WeightFilterButton[4];
    QButtonGroup* WeightGroup;
    QToolButton* SameSymptomsButton;
    QToolButton* DiffSymptomsButton;
    QToolButton* UniqueSymptomsButton;
    QToolButton* DCButton;
    QComboBox* KeywordEdit;
    QToolButton* FilterSympButton;
    QMenu* UniquePopupMenu;
    QMenu* MMPopupMenu;
    QAction* ShowRemediesMenuItem;
    QAction* ShowNoteMenuItem;
    QAction* AddToDesktopMenuItem;
    QAction* EnglishMenuItem;
    QLabel* StatusPanel[2];

    static constexpr int kIncrementalSearchTimeoutMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSynMMSource Source() const;
    bool Fold() const;
    std::vector<int32_t> SelectedRemedies() const;
    void ShowRubricCount(int count);
    void HideBalloon();
    QPoint NodeAnchor() const;

    TMainForm* FMain = nullptr;
    TWorkspace* FWs = nullptr;
    TSynMMList FList;
    TMMFilterState FState;
    TMMKeywords FKeywords;
    TTypedText FTypedRemedy, FTypedRubric;
};

}  // namespace galv
