#pragma once
// The item model of a desktop tree: rubrics on the top level with their remedies below, two
// columns ("Rubrika", "Váha"). It shows the current desktop of the case and hands edits and drops to
// the desktops' commands.
#include <QAbstractItemModel>
#include <functional>

#include "workspace/desktop/desktops.h"

namespace galv {

class TDesktopTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TDesktopTreeModel(TDesktops& desktops, QObject* parent = nullptr);

    TDesktops& Desktops() const { return FDesktops; }
    // The desktop shown; the current one of the case.
    TDesktop* Desktop() const { return FDesktops.CurrentDesktop(); }
    // Rebuilds the view's picture of the desktop after its rubrics changed.
    void Refresh();
    QModelIndex IndexOf(const TDesktopNode* node, int column = 0) const;
    static TDesktopNode* NodeOf(const QModelIndex& index);
    // VST1GetImageIndex: 17 negative filter, 18 positive filter, 21 a rubric of the user's (SymId 0),
    // 0 other rubrics; 2 a remedy of grade 1, 1 higher grades (TIcons::TreeImages).
    static int ImageIndex(const TDesktopNode& node);

    // Optional: the remedy's full name (hint), whether a rubric has a note (" *").
    std::function<QString(int32_t remId)> RemedyName;
    std::function<bool(int32_t symId)> HasNote;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // After a refresh: the view puts the nodes' selection and focus back.
    void Refreshed();

private:
    TDesktops& FDesktops;
    bool FInSetData = false;
    bool FRefreshPending = false;
};

}  // namespace galv
