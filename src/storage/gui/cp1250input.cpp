#include "storage/gui/cp1250input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <memory>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"

namespace galv {

namespace {

constexpr int kNoteMs = 5000;

// Changes the text as it is typed, pasted, dropped or set: a validator may fix the text it is given,
// and a line edit then shows the fixed text with the cursor where the validator put it. A validator
// the field had before (a number's range) then judges what is left.
class TCp1250Validator : public QValidator {
public:
    TCp1250Validator(QWidget* field, const QValidator* inner) : QValidator(field), FField(field), FInner(inner) {}

    State validate(QString& input, int& pos) const override {
        if (!std::all_of(input.begin(), input.end(), [](QChar c) { return cp1250::holds(c.unicode()); })) {
            const QString composed = input.normalized(QString::NormalizationForm_C);
            const QString kept = cp1250::representable(composed);
            pos = std::min(cp1250::representable(input.left(pos)).size(), kept.size());
            input = kept;
            if (kept.size() < composed.size()) ShowCharactersLeftOut(FField);
        }
        return FInner ? FInner->validate(input, pos) : Acceptable;
    }
    void fixup(QString& input) const override {
        if (FInner) FInner->fixup(input);
    }

private:
    QPointer<QWidget> FField;
    QPointer<const QValidator> FInner;
};

// A text editor's document: characters it cannot hold are taken out of each change as it is made,
// one by one, so the formatting of the rest stays. An accent typed or pasted as a separate mark is
// put together with its letter first. Paragraph and line breaks and embedded objects are the
// editor's own marks and stay.
void FilterDocument(QTextDocument* document, QWidget* field) {
    static const QString kEditorMarks = QString(QChar::ParagraphSeparator) + QChar(QChar::LineSeparator) +
                                        QChar(QChar::ObjectReplacementCharacter);
    auto busy = std::make_shared<bool>(false);
    QObject::connect(document, &QTextDocument::contentsChange, field, [document, field, busy](int from, int, int added) {
        if (*busy || added <= 0) return;
        *busy = true;
        bool left = false;
        // Joined to the change itself, so that undoing it never brings back what was left out.
        QTextCursor cursor(document);
        bool joined = false;
        // From the end, so the positions still to look at do not move.
        for (int p = std::min(from + added, document->characterCount()) - 1; p >= from; --p) {
            const QChar c = document->characterAt(p);
            if (cp1250::holds(c.unicode()) || kEditorMarks.contains(c)) continue;
            if (!joined) cursor.joinPreviousEditBlock();
            joined = true;
            const QString composed =
                p > 0 ? (QString(document->characterAt(p - 1)) + c).normalized(QString::NormalizationForm_C) : QString();
            if (composed.size() == 1 && cp1250::holds(composed.at(0).unicode())) {
                cursor.setPosition(p - 1);
                cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
                cursor.insertText(composed);
                --p;
                continue;
            }
            cursor.setPosition(p);
            cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            left = true;
        }
        if (joined) cursor.endEditBlock();
        *busy = false;
        if (left) ShowCharactersLeftOut(field);
    });
}

// Filters the line edits a view opens as editors: they are the view port's children, polished just
// before they are shown.
class TEditorFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (auto* edit = qobject_cast<QLineEdit*>(child)) AcceptCp1250Only(edit);
            else if (auto* combo = qobject_cast<QComboBox*>(child)) AcceptCp1250Only(combo);
        }
        return QObject::eventFilter(watched, event);
    }
};

// The note that characters were left out. It is placed where it covers no other input of the field's
// window, and clicks and keys pass through it, so that the next click lands where the user aimed.
// Where no such place is free (a field at the edge of a maximised window), it covers other inputs, and
// only the window system's input region lets a click through to them. On X, Qt adds stays-on-top to a
// tooltip window when it sets the window up, and makes the window anew at the first showing because
// that flag changed; the new window keeps the ordinary input region. Asked for here, the flag leaves
// nothing to change, and the window that has the empty input region is the one shown.
class TLeftOutNote : public QLabel {
public:
    explicit TLeftOutNote(QWidget* window)
        : QLabel(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
        setObjectName(QStringLiteral("CharactersLeftOutNote"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setPalette(QToolTip::palette());
        setFont(QToolTip::font());
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(3);
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, this, &QWidget::hide);
        // A note left behind where its window was would point at nothing.
        window->installEventFilter(this);
    }

    void ShowBeside(QWidget* field) {
        setText(Msg(MsgId::UiCharactersLeftOut));
        const int natural = QFontMetrics(font()).horizontalAdvance(text()) + 2 * (margin() + frameWidth()) + 2;
        const int width = std::min(natural, kMaxWidth);
        resize(width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
        move(Place(field, size()));
        show();
        raise();
        FTimer.start(kNoteMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Hide:
            case QEvent::Close:
            case QEvent::WindowStateChange: hide(); break;
            default: break;
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    static constexpr int kMaxWidth = 240;
    static constexpr int kGap = 4;

    // The rectangles (global) of every other input of the field's window.
    static std::vector<QRect> OtherInputs(QWidget* field) {
        std::vector<QRect> out;
        QWidget* window = field->window();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isWindow() || !w->isVisible() || w->focusPolicy() == Qt::NoFocus) continue;
            // The field itself, what it is made of, and what holds it are no other input.
            if (w == field || field->isAncestorOf(w) || w->isAncestorOf(field)) continue;
            out.emplace_back(w->mapToGlobal(QPoint(0, 0)), w->size());
        }
        return out;
    }

    // Beside the field (right, then left), beside its window, inside a field large enough to hold it,
    // then above and below: the first place on the screen that covers no other input, else the right.
    static QPoint Place(QWidget* field, const QSize& size) {
        const QRect f(field->mapToGlobal(QPoint(0, 0)), field->size());
        const QRect w = field->window()->frameGeometry();
        const QScreen* screen = field->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect(f.topLeft() - QPoint(4000, 4000), QSize(8000, 8000));
        const int middle = f.top() + (f.height() - size.height()) / 2;
        const QPoint inside(f.right() - kGap - size.width() + 1, f.bottom() - kGap - size.height() + 1);
        const QPoint candidates[] = {
            {f.right() + 1 + kGap, middle},
            {f.left() - kGap - size.width(), middle},
            {w.right() + 1 + kGap, middle},
            {w.left() - kGap - size.width(), middle},
            inside,
            {f.left(), f.top() - kGap - size.height()},
            {f.left(), f.bottom() + 1 + kGap},
        };
        const std::vector<QRect> inputs = OtherInputs(field);
        for (const QPoint& at : candidates) {
            const QRect r(at, size);
            if (!area.contains(r)) continue;
            if (at == inside && !f.contains(r)) continue;  // inside the field only when it holds the note whole
            if (std::none_of(inputs.begin(), inputs.end(), [&](const QRect& in) { return in.intersects(r); }))
                return r.topLeft();
        }
        QRect r(candidates[0], size);
        if (r.right() > area.right()) r.moveRight(area.right());
        if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
        return r.topLeft();
    }

    QTimer FTimer;
};

}  // namespace

void AcceptCp1250Only(QLineEdit* edit) {
    if (!edit || dynamic_cast<const TCp1250Validator*>(edit->validator())) return;
    edit->setValidator(new TCp1250Validator(edit, edit->validator()));
}

void AcceptCp1250Only(QComboBox* combo) {
    if (!combo || !combo->isEditable() || dynamic_cast<const TCp1250Validator*>(combo->validator())) return;
    combo->setValidator(new TCp1250Validator(combo, combo->validator()));
}

void AcceptCp1250Only(QTextEdit* edit) {
    if (edit) FilterDocument(edit->document(), edit);
}

void AcceptCp1250Only(QPlainTextEdit* edit) {
    if (edit) FilterDocument(edit->document(), edit);
}

void AcceptCp1250OnlyInEditors(QAbstractItemView* view) {
    if (view) view->viewport()->installEventFilter(new TEditorFilter(view));
}

void ShowCharactersLeftOut(QWidget* field) {
    if (!field || !field->isVisible()) return;
    static QPointer<TLeftOutNote> note;
    QWidget* window = field->window();
    if (note && note->parentWidget() != window) delete note;
    if (!note) note = new TLeftOutNote(window);
    note->ShowBeside(field);
}

}  // namespace galv
