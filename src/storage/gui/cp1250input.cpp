#include "storage/gui/cp1250input.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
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
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), Msg(MsgId::UiCharactersLeftOut), field, QRect(),
                       kNoteMs);
}

}  // namespace galv
