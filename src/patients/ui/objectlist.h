#pragma once
// A list of the objects of a diagnosis, as the diagnosis tab and the history tab show them: one entry
// per object with its description, its format's image and its comment as hint. The entries are
// kept with the list; an item's data is its index among them.
#include <QTreeWidget>
#include <vector>

#include "patients/core/patrecords.h"

namespace galv {

class TObjectViewers;
class TPatData;

class TObjectList : public QTreeWidget {
    Q_OBJECT
public:
    TObjectList(QWidget* parent, const char* name);

    const std::vector<TObjectNodeRec>& Nodes() const { return FNodes; }
    std::vector<TObjectNodeRec>& Nodes() { return FNodes; }
    // Shows the entries; the current row stays where it was when it still exists.
    void SetNodes(std::vector<TObjectNodeRec> nodes);
    // The entries changed in place: the items follow, the current row stays.
    void Refill();
    // Appends an entry, selects and focuses it.
    void Append(const TObjectNodeRec& entry);
    // Drops the selected entries; the first remaining one is selected and focused.
    void RemoveSelected();
    // The focused entry, null when there is none.
    TObjectNodeRec* Focused();
    // Selects, focuses and centres the entry of a stored object; false when none is listed.
    bool SelectStored(int stateResId);

    // The focused entry opened in a viewer (or handed on, by its format).
    void OpenFocused(TObjectViewers& viewers, TPatData& data);
    // The focused entry's content written to a file the user names.
    void SaveFocusedToFile(TPatData& data);

private:
    std::vector<TObjectNodeRec> FNodes;
};

}  // namespace galv
