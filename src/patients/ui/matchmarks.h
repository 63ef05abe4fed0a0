#pragma once
// The marks of a search hit in the patient window: each page registers the controls that can hold a
// hit (edits, combo boxes, rich texts, the object list); a jump to a hit marks those that hold it and
// makes them blink red, fading to white. A control's mark is its "match" property: 1 on an edit, a
// combo box or a list, the 1-based position of the hit on a rich text.
#include <QColor>
#include <QObject>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QTextEdit;
class QTimer;
class QWidget;

namespace galv {

class TMatchMarks : public QObject {
    Q_OBJECT
public:
    // window: repainted after every phase.
    explicit TMatchMarks(QWidget* window);

    // The 1-based position of the accepted occurrence in a text, 0 when there is none.
    using TMatchCondition = std::function<int(const QString& text)>;

    void Register(QWidget* control);
    const std::vector<QWidget*>& Controls() const { return FControls; }

    static void MarkEditMatch(const TMatchCondition& match, QLineEdit* edit);
    static void MarkComboMatch(const TMatchCondition& match, QComboBox* combo);
    static void MarkRichEditMatch(const TMatchCondition& match, QTextEdit* edit);
    static void Mark(QWidget* control);
    static int MarkOf(const QWidget* control);

    // The blink: red for a second, then fading within half a second; then the marks go.
    void StartMatchHighlight();
    void Timer1Timer();
    // Every mark goes, the controls are painted normally and the blink stops.
    void ClearMatchHighlights();
    // One control's mark goes (the user entered it); the others blink on.
    void ClearMark(QWidget* control);
    void ShowMatchHighlights(int phase);

    // Background colours by phase: 0 white up to 5 pure red.
    std::array<QColor, 6> MatchColors;
    int MatchPhase = -1;
    QTimer* Timer1;

private:
    void paint(QWidget* control, int phase);
    void unpaint(QWidget* control);
    QWidget* FWindow;
    std::vector<QWidget*> FControls;
};

}  // namespace galv
