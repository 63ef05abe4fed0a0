#include "patients/ui/patwidgets.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "ground/messages/messages.h"
#include "patients/ui/loginform.h"
#include "storage/gui/cp1250input.h"

namespace galv {

namespace {
class TDigitFilter : public QObject {
public:
    TDigitFilter(QObject* parent, int maxDigits) : QObject(parent), max_(maxDigits) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        if (t.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return false;
        if (t.size() != 1 || !t[0].isDigit() || t[0].unicode() > '9') return true;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return true;
        return edit->text().size() - edit->selectedText().size() >= max_;
    }

private:
    int max_;
};
}  // namespace

QLineEdit* MakeEdit(QWidget* parent, const char* name, bool quotes) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (quotes) InstallQuoteFilter(e);
    AcceptCp1250Only(e);  // the person and record fields are stored in code page 1250
    return e;
}

QPushButton* AddButton(QWidget* page, QHBoxLayout* row, const char* name, TIcon icon) {
    auto* btn = new QPushButton(TIcons::Icon(icon), QString(), page);
    btn->setObjectName(QString::fromLatin1(name));
    row->addWidget(btn);
    return btn;
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, TIcon icon, MsgId hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(TIcons::Icon(icon));
    b->setToolTip(Msg(hint));
    b->setAutoRaise(true);
    return b;
}

namespace {
// A field's caption. A label's size hint is its text's advance, but it paints the text clipped to its
// contents, so the widest caption of a column lost what reaches past the advance (the curve of a
// closing bracket): the hint leaves room for that.
class TFieldLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return QLabel::sizeHint() + QSize(overhang(), 0); }
    QSize minimumSizeHint() const override { return QLabel::minimumSizeHint() + QSize(overhang(), 0); }

private:
    // A pixel or two of smoothing, and what the last glyph reaches past its advance.
    int overhang() const {
        const QString t = text();
        return t.isEmpty() ? 0 : 2 + std::max(0, -fontMetrics().rightBearing(t.back()));
    }
};
}  // namespace

QLabel* AddLabel(QWidget* parent, const char* name, QWidget* buddy) {
    auto* l = new TFieldLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

void InstallDigitFilter(QLineEdit* edit, int maxDigits) { edit->installEventFilter(new TDigitFilter(edit, maxDigits)); }

void SetButtonCaption(QPushButton* b, MsgId caption) {
    b->setText(Msg(caption));
    // As narrow as the icon and text need (the style would widen short captions to 80 pixels).
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) + b->iconSize().width() + 16);
}

void SetChildCaptions(QWidget* root, std::initializer_list<std::pair<const char*, MsgId>> captions) {
    for (const auto& [name, caption] : captions) {
        const QString n = QString::fromLatin1(name);
        if (auto* l = root->findChild<QLabel*>(n)) l->setText(Msg(caption));
        else if (auto* g = root->findChild<QGroupBox*>(n)) g->setTitle(Msg(caption));
    }
}

void EnableAll(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets)
        if (w) w->setEnabled(enabled);
}

}  // namespace galv
