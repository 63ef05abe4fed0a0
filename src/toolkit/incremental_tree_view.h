#pragma once
// A tree view whose typing searches the visible nodes forward from the focused one by the beginning
// of their text; the typed letters add up while they come within a second.
#include <QString>
#include <QTreeView>
#include <functional>

namespace galv {

class TIncrementalTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    void keyboardSearch(const QString& search) override;

    // The form in which texts and typed letters are compared (lower case unless set).
    std::function<QString(const QString&)> SearchKey;
    // Where the found node is scrolled to.
    ScrollHint FoundScroll = EnsureVisible;

private:
    QString FTyped;
    qint64 FLastKey = 0;
};

}  // namespace galv
