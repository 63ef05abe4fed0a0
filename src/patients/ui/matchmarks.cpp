/*
 * Makes the controls that hold a search hit blink by swapping their palettes, driven by one timer.
 * The mark is a property on the control itself, so the static Mark methods need no instance, while
 * painting reaches just the registered controls. Once the marks are set, StartMatchHighlight
 * starts the timer; Timer1Timer counts MatchPhase down from 5, painting as it goes, and at 0
 * ClearMatchHighlights wipes the marks and restores the colours. MatchPhase is -1 while no blink
 * is running.
 */
#include "patients/ui/matchmarks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace galv {

namespace {
const char* const kMatch = "match";
}

TMatchMarks::TMatchMarks(QWidget* window) : QObject(window), FWindow(window) {
    MatchColors = {QColor(0xFF, 0xFF, 0xFF), QColor(0xFE, 0xBC, 0xBE), QColor(0xFE, 0x92, 0x95),
                   QColor(0xFD, 0x55, 0x59), QColor(0xFF, 0x48, 0x4D), QColor(0xFF, 0x00, 0x00)};
    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &TMatchMarks::Timer1Timer);
}

// The pointer is kept but not owned and nothing unregisters it, so a control has to outlive the
// painting. A second registration is ignored.
void TMatchMarks::Register(QWidget* control) {
    if (std::find(FControls.begin(), FControls.end(), control) == FControls.end()) FControls.push_back(control);
}

void TMatchMarks::MarkEditMatch(const TMatchCondition& match, QLineEdit* edit) {
    edit->setProperty(kMatch, match(edit->text()) > 0 ? 1 : 0);
}

void TMatchMarks::MarkComboMatch(const TMatchCondition& match, QComboBox* combo) {
    combo->setProperty(kMatch, match(combo->currentText()) > 0 ? 1 : 0);
}

void TMatchMarks::MarkRichEditMatch(const TMatchCondition& match, QTextEdit* edit) {
    edit->setProperty(kMatch, match(edit->toPlainText()));
}

void TMatchMarks::Mark(QWidget* control) { control->setProperty(kMatch, 1); }

int TMatchMarks::MarkOf(const QWidget* control) { return control->property(kMatch).toInt(); }

void TMatchMarks::StartMatchHighlight() {
    MatchPhase = 5;
    Timer1->setInterval(2000);
    Timer1->start();
}

// The first paint comes 2 s after the start. Phase 5 then stays for 1 s, phase 4 for 200 ms and
// phases 3, 2 and 1 for 100 ms each.
void TMatchMarks::Timer1Timer() {
    if (MatchPhase == 0) {
        ClearMatchHighlights();
        return;
    }
    if (MatchPhase > 5 || MatchPhase < 0) {
        Timer1->stop();
        return;
    }
    Timer1->start();
    ShowMatchHighlights(MatchPhase);
    const int painted = MatchPhase--;
    if (painted == 5) Timer1->setInterval(1000);
    if (MatchPhase == 3) Timer1->setInterval(200);
    if (MatchPhase == 2) Timer1->setInterval(100);
}

void TMatchMarks::paint(QWidget* w, int phase) {
    const int mark = MarkOf(w);
    auto* rich = qobject_cast<QTextEdit*>(w);
    if (mark && phase > 0) {
        const QColor back = MatchColors[phase];
        // A rich text keeps black letters; the caret goes to the hit.
        const QColor text = rich ? QColor(Qt::black) : QColor(Qt::white);
        // Every colour group: a hit in a control that is disabled outside an edit blinks as well.
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Text, text);
        if (qobject_cast<QComboBox*>(w)) {
            // A drop-down list draws its face with the button colours.
            pal.setColor(QPalette::Button, back);
            pal.setColor(QPalette::ButtonText, text);
        }
        w->setPalette(pal);
    } else {
        // The control's own colours again: a disabled one must look disabled.
        unpaint(w);
    }
    // The text the user is in keeps its caret.
    if (rich && (mark || !rich->hasFocus())) {
        QTextCursor c(rich->document());
        // Marks count from 1 and caret positions from 0: mark 8 puts the caret at 7. The clamp
        // covers a text that got shorter since it was marked.
        c.setPosition(mark ? std::clamp(mark - 1, 0, rich->document()->characterCount() - 1) : 0);
        rich->setTextCursor(c);
    }
}

void TMatchMarks::unpaint(QWidget* w) {
    // An empty palette makes the widget inherit its colours again; one without its own palette is
    // left alone.
    if (w->testAttribute(Qt::WA_SetPalette)) w->setPalette(QPalette());
}

void TMatchMarks::ShowMatchHighlights(int phase) {
    if (phase < 0 || phase > 5) phase = 0;
    for (QWidget* w : FControls) paint(w, phase);
    FWindow->update();
}

void TMatchMarks::ClearMatchHighlights() {
    Timer1->stop();
    bool any = false;
    for (QWidget* w : FControls)
        if (MarkOf(w)) {
            w->setProperty(kMatch, 0);
            any = true;
        }
    // The marks are already 0 here, so phase 0 unpaints every control. With no mark and no blink
    // running nothing is repainted.
    if (any || MatchPhase >= 0) ShowMatchHighlights(0);
    MatchPhase = -1;
}

void TMatchMarks::ClearMark(QWidget* control) {
    if (!MarkOf(control)) return;
    control->setProperty(kMatch, 0);
    unpaint(control);
}

}  // namespace galv
