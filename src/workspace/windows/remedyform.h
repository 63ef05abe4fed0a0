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

// The incremental search of the remedy lists: from the focused row on (and round), the first row whose
// remedy's lower-cased full name begins with the lower-cased typed text; focused and selected.
void FocusRemedyByName(QTreeView* tree, const TWorkspace& ws, const QString& typed,
                       const std::function<int32_t(int row)>& remIdAt);

class TRemedyListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRemedyListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void Bind(const TWorkspace* ws);
    // The catalogue changed: every row again.
    void Refill();
    int32_t RemIdAt(int row) const;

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
