#pragma once
// The main window's balloon hint: a small frameless popup with a bold header, an information icon
// and a text, shown beside a node or a click for a while. One at a time: showing another replaces it.
#include <QFrame>
#include <QIcon>
#include <QPointer>

class QLabel;
class QTimer;

namespace galv {

// The pictures of the browsing windows, in one place: kind 0 heading, 1 rubric, 2 cross-reference
// rubric; remedy 0 plain, 1 polychrest; the balloon's information sign.
QIcon RepTreeNodeIcon(int kind);
QIcon RemedyNodeIcon(bool polychrest);
QIcon BalloonInfoIcon();

// The markup of the repertory's texts for Qt's rich text: its colour names as Qt knows them.
QString DisplayMarkup(const QString& markup);

class TBalloonHint : public QFrame {
    Q_OBJECT
public:
    explicit TBalloonHint(QWidget* parent = nullptr);

    // Shows the balloon anchored 'at' (client coordinates of owner) for the given time. richText
    // false shows text as it stands, line breaks kept.
    void ShowBalloon(QWidget* owner, const QPoint& at, const QString& header, const QString& text, int milliseconds,
                     bool richText = true);
    void CancelHint();
    bool Showing() const { return isVisible(); }
    QString Header() const;
    QString Text() const;
    QWidget* Owner() const { return FOwner; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* FHeader;
    QLabel* FText;
    QTimer* FTimer;
    QPointer<QWidget> FOwner;
};

}  // namespace galv
