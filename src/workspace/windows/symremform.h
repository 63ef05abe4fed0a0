#pragma once
// Symptom-remedy window "Lieky symptómu": the remedies of the focused rubric with their grades. A tool
// window on top of the main window, created by the main block after it; the main window refills it
// through its deferred action when the focused rubric may have changed.
#include <QElapsedTimer>
#include <QWidget>
#include <vector>

#include "workspace/core/rubricdetails.h"
#include "workspace/windows/remedyform.h"

class QTreeView;

namespace galv {

class TWorkspace;

class TSymRemModel : public TRemedyTableModel {
    Q_OBJECT
public:
    using TRemedyTableModel::TRemedyTableModel;
    void SetRows(std::vector<TSymRemNodeRec> rows);
    const std::vector<TSymRemNodeRec>& Rows() const { return FRows; }

    int32_t RemIdAt(int row) const override;
    bool PolychrestAt(int row) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    QVariant SecondColumn(int row) const override;

private:
    std::vector<TSymRemNodeRec> FRows;
};

class TSymRemForm : public QWidget {
    Q_OBJECT
public:
    explicit TSymRemForm(QWidget* owner = nullptr);

    // The workspace whose catalogue names the remedies.
    void Bind(TWorkspace* ws);
    // FillSymptomRemedies: the remedies of the rubric (none for -1), sorted, nothing selected.
    void FillSymptomRemedies(int32_t symId);
    void Clear();
    TSymRemModel* Model() const { return FModel; }
    void IncrementalSearch(const QString& typed);

    static constexpr int kIncrementalSearchTimeoutMs = 1000;

signals:
    // The window was shown: the main window refills it.
    void Shown();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWorkspace* FWs = nullptr;
    QTreeView* FTree;
    TSymRemModel* FModel;
    TTypedText FTyped;
};

}  // namespace galv
