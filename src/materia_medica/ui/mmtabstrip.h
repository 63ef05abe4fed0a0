#pragma once
// A strip of tabs that shows either one row (scrolled so the current tab shows) or as many rows as
// its captions need. Qt's own tab bar has one row only.
#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace galv::mm {

class TMMTabStrip : public QWidget {
public:
    explicit TMMTabStrip(QWidget* parent = nullptr);

    int count() const { return static_cast<int>(FTabs.size()); }
    int addTab(const QString& text);
    void removeTab(int index);
    QString tabText(int index) const;
    void setTabTextColor(int index, const QColor& color);
    int currentIndex() const { return FCurrent; }
    void setCurrentIndex(int index);

    bool MultiRow() const { return FMultiRow; }
    void SetMultiRow(bool on);
    // The captions fit when their text widths together leave 40 pixels of the strip's width.
    bool CaptionsFit() const;
    int RowCount() const;
    // The rectangle of a tab as laid out now (empty when scrolled out of a single row).
    QRect TabRect(int index) const;

    std::function<void(int)> CurrentChanged;
    std::function<void()> MouseMoved;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct TTab {
        QString Text;
        QColor Color;
        int Width = 0;
    };
    // Each tab's rectangle for a strip of the given width.
    std::vector<QRect> Layout(int width) const;
    int RowHeight() const;
    int TabWidth(const QString& text) const;
    bool Overflows() const;
    void Changed();

    std::vector<TTab> FTabs;
    int FCurrent = -1;
    int FFirst = 0;  // the first tab shown in a single row
    bool FMultiRow = false;
    int FLastRows = 1;
};

}  // namespace galv::mm
