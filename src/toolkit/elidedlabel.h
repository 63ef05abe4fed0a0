#pragma once
// A one-line caption whose text may be longer than the room its window gives it (a name the user
// chose): what does not fit is cut off with an ellipsis, and the tooltip then shows the whole text.
// Its size hints leave the text out, so a long text never widens the window; text() stays the whole
// text, shown as it stands.
#include <QLabel>

namespace galv {

class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn at the label's present width.
    QString ShownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace galv
