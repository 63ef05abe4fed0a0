#pragma once
// The commands of the hidden maintenance menu: each asks its question, runs its rebuild with the
// hourglass, writes the timing lines into the result grid and reloads what it rebuilt.
#include <QObject>
#include <functional>

class QMenu;

namespace galv {

class TResultGridView;
class TWorkspace;
struct TMaintenanceHooks;

class TMaintenanceMenu : public QObject {
    Q_OBJECT
public:
    struct TViews {
        TResultGridView* ResultGrid = nullptr;
        std::function<bool()> CheckRepertoryOpen;  // shows the "no repertory" error itself
        std::function<void()> SearchIndexFreeing;  // the search views let go of the word index
        std::function<void()> SearchIndexLoaded;
        std::function<void()> ReloadRepTree;
    };
    // Connects the menu's items by their object names (ReindexAll, Preindexova1, ...) and enables them.
    TMaintenanceMenu(TWorkspace& ws, QMenu* menu, TViews views, QObject* parent);

    void ReindexAllClick();
    void Preindexova1Click();
    void Aktualizovaindexpotuliekov1Click();
    void Aktualizovatindexpoznamok1Click();
    void VychrstniRemCatStatsnadisk1Click();
    void VychrstniSyntMateriaMedica1Click();
    void Aktualizovatzoznamliekovksymptomom1Click();
    void Aktualizovaindexstromusymptmov1Click();
    void Naplnittabulkuslovceskypreklad1Click();
    void Naondiaeskprekladdodatabzy1Click();
    void Rozdelitprekladnafrazy1Click();

private:
    TMaintenanceHooks Hooks() const;
    // Asks, then runs the work with the hourglass (restored also on failure); errors are shown.
    void Run(int questionId, bool withCancel, const std::function<void()>& work);

    TWorkspace& FWs;
    TViews FViews;
};

}  // namespace galv
