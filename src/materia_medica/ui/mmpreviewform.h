#pragma once
// The preview of one hit-list row: the remedy's text in the row's source (or in every hit source of a
// grouped row), marked or full, with stepping through the rows and removing hits.
#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "materia_medica/browser/mmbrowser.h"
#include "materia_medica/browser/mmbrowsersettings.h"
#include "materia_medica/engine/mmdatabase.h"

class QStatusBar;
class QTabBar;
class QTextEdit;
class QToolButton;

namespace galv::mm {

// What the preview needs of a hit-list row.
struct TPreviewRow {
    std::string Remedy;  // abbreviation as listed (code page 1250)
    bool Grouped = false;
    // A row of one source: its pack and the listed title and short name.
    int PackIndex = -1;
    std::string SourceTitle, ShortName;
    // A grouped row: the hit sources of the remedy's result records in result order (source id, pack).
    std::vector<std::pair<int, int>> HitSources;
};

// Row (from 1) of the visible hit list as the preview takes it; grouped rows list the hit sources of
// every result record of the remedy, in result order.
TPreviewRow PreviewRowOf(const TStringMatrix& visible, bool ungrouped,
                         const TResultList& results, int row);

class TPreviewForm : public QDialog {
public:
    struct THost {
        std::function<TDatabase*(int packIndex)> Pack;
        const std::vector<TUsedSourceRec>* UsedSources = nullptr;
        TMMBrowserSettings* Settings = nullptr;  // window rectangle 2
        std::function<bool()> IsFirstRow, IsLastRow;
        std::function<void()> GotoPreviousHitRemedy, GotoNextHitRemedy;
        std::function<void(int packIndex, int sourceId)> DeleteResult;
        // The browser's highlighter: marks the found words in the shown text under the key
        // (remedy in capitals, source, 0 full text / 1 marked text, the tab's own pack).
        std::function<void(QTextEdit* memo, const std::string& remedyUpper, int sourceId, int variant, int packIndex)>
            Highlight;
        std::function<void(const QString& text)> ShowMessage;  // an error box unless replaced
        // The browser's text font of the settings, given to the text view.
        std::function<void(QTextEdit* memo)> ApplyMemoFont;
    };
    explicit TPreviewForm(THost host, QWidget* parent = nullptr);

    void OpenPreview(const TPreviewRow& row);
    // The text search of the shown text: preset with the query's first word, asked for by the search
    // button (tests replace the asking), repeated by F3, Enter and the find-next button.
    void SetFindText(const QString& text) { FFindText = text; }
    const QString& FindText() const { return FFindText; }
    void SearchToolBarClick();
    bool FindNext();
    std::function<bool(QString& text)> AskFindText;
    void UpdateNavigationButtons();
    void FullDisplayToolBarClick();
    void DeleteResultButtonClick();

    bool Available() const { return FAvailable; }
    int SourceId() const { return FSourceId; }
    int PackIndex() const { return FPackIndex; }
    int TabCount() const;
    int TabSourceId(int tab) const;
    int TabPackIndex(int tab) const;

    QTabBar* PreviewPageControl;
    QTextEdit* PreviewMemo;
    QToolButton *FullDisplayToolBar, *SearchToolBar, *FindNextToolBar, *PrevRemedyButton, *NextRemedyButton,
        *DeleteResultButton;
    QStatusBar* StatusBar;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void BuildPreviewTabs();
    void PreviewPageControlChange();
    void ShowOnly();

    THost FHost;
    std::string FRemedy;
    std::string FPlainText, FMarkedText;
    int FSourceId = -1;
    int FPackIndex = -1;
    bool FAvailable = false;
    QString FReturnLine;
    QString FFindText;
    std::vector<int> FTabSourceIds, FTabPackIndexes;  // candidates
    std::vector<std::pair<int, int>> FTabs;           // the tabs' (source, pack)
};

}  // namespace galv::mm
