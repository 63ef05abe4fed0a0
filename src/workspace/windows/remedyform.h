#pragma once
// Remedy list window "Lieky": every remedy of the base database with abbreviation and name, in name
// order. Remedies are dragged from here onto a desktop rubric; the right button opens the main
// window's remedy popup. Created hidden by the main window.
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QTreeView;

namespace galv {

class TWorkspace;

// Typed characters adding up to one search text while they follow each other within the timeout.
class TTypedText {
public:
    QString Add(const QString& typed, int timeoutMs);

private:
    QString FBuffer;
    QElapsedTimer FTyped;
};

// The text a key press types into an incremental search: printable, without Ctrl or Alt, not a lone
// blank (the view's selection key); empty for any other event.
QString TypedSearchText(const QEvent* event);

// The incremental search of the remedy lists: from the focused row on (and round), the first row whose
// remedy's lower-cased full name begins with the lower-cased typed text; focused and selected.
void FocusRemedyByName(QTreeView* tree, const TWorkspace& ws, const QString& typed,
                       const std::function<int32_t(int row)>& remIdAt);

// A list of remedies with two columns, the abbreviation first: its picture and bold type for
// polychrests, and the remedies dragged by number onto a desktop rubric.
class TRemedyTableModel;

// The view of a remedy list: flat rows, full-row multiple selection, remedies dragged out.
QTreeView* MakeRemedyListView(QWidget* parent, const char* name, TRemedyTableModel* model);

class TRemedyTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRemedyTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void Bind(const TWorkspace* ws);
    virtual int32_t RemIdAt(int row) const = 0;
    virtual bool PolychrestAt(int row) const = 0;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

protected:
    // The text of column 1.
    virtual QVariant SecondColumn(int row) const = 0;
    const TWorkspace* FWs = nullptr;
};

class TRemedyListModel : public TRemedyTableModel {
    Q_OBJECT
public:
    using TRemedyTableModel::TRemedyTableModel;
    // The catalogue changed: every row again.
    void Refill();
    int32_t RemIdAt(int row) const override;
    bool PolychrestAt(int row) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    QVariant SecondColumn(int row) const override;
};

class TRemedyForm : public QWidget {
    Q_OBJECT
public:
    explicit TRemedyForm(QWidget* owner = nullptr);

    void Bind(TWorkspace* ws);
    void Refill();
    QTreeView* RemedyTree() const { return FTree; }
    TRemedyListModel* Model() const { return FModel; }
    // Typed text: the first remedy from the focused one on whose name begins with it.
    void IncrementalSearch(const QString& typed);

    static constexpr int kIncrementalSearchTimeoutMs = 1000;

signals:
    // Right button on a remedy: clientPos in this window's coordinates.
    void RemedyPopupRequested(int remId, const QPoint& clientPos, const QPoint& globalPos);
    void HideBalloonRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitAbbrevColumn();

    TWorkspace* FWs = nullptr;
    QTreeView* FTree;
    TRemedyListModel* FModel;
    TTypedText FTyped;
};

}  // namespace galv
