/*
 * Turns TIcon values into icons rendered from SVG resources. The value indexes the name table,
 * Path makes a resource path of the name, and Icon wraps that in a drawing engine and keeps the
 * result for later calls. The image lists translate the numbers used by trees, lists and menus
 * into TIcon values and fetch through the same store. Nothing is rasterised until Qt asks the
 * engine for a size; the resulting pixmaps go into QPixmapCache.
 */
#include "toolkit/icons.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>

namespace galv {

namespace {

// File names of the icons in TIcon's order.
constexpr const char* kNames[] = {
    "app",
    "new", "open", "save", "save-as", "exit", "search", "back", "forward", "edit", "delete", "rename", "ok", "cancel",
    "options", "import", "print", "preview", "export-xls", "export-html",
    "sort-remedy-name", "sort-remedy-grade", "sort-rubric-name", "sort-rubric-weight", "tree-remedies", "evaluate",
    "grade-weights", "filter-polychrests", "compensated", "auto-weights", "desktop", "desktop-current", "desktop-add",
    "filter-positive", "filter-negative", "group", "ungroup", "auto-weight", "weight",
    "rubric", "rubric-custom", "rubric-xref", "rubric-xref-remedies", "rubric-remedies", "remedy", "remedy-grade1",
    "polychrest", "remedy-list", "families", "family", "tree-folder", "tree-folder-open", "tree-rubric",
    "tree-heading",
    "materia-synthetic", "materia-medica", "source", "patients", "editors", "view-tree", "view-search",
    "repertorization", "analysis-remedies", "analysis-families",
    "help", "info", "video", "tips", "web",
    "play", "pause", "stop", "picture", "sound", "text", "case", "person", "diagnosis", "treatment", "history", "key",
    "cut", "copy", "paste", "undo", "bold", "italic", "underline", "font", "align-left", "align-center", "align-right",
    "bullets",
    "arrow-up", "arrow-down", "arrow-top", "arrow-bottom", "select-all", "unselect-all", "highlight", "warning",
    "find-next",
    "find-text", "match-all", "same-paragraph", "same-sentence", "exact-match", "hit-list",
};
// This compares the counts only. A name put in the wrong place still compiles and shifts the
// pictures after it, so the table and the enum must be changed at the same position.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(TIcon::Count_));

// Draws the SVG at whatever size is asked, so icons stay sharp in menus, toolbars and trees alike.
class TSvgIconEngine : public QIconEngine {
public:
    // FPath has to stay declared before FRenderer: members are initialised in that order, and the
    // renderer reads FPath because the parameter has already been moved from.
    explicit TSvgIconEngine(QString path) : FPath(std::move(path)), FRenderer(std::make_shared<QSvgRenderer>(FPath)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The rectangle is in logical units, so the device's ratio is needed for sharp output:
        // 16x16 at ratio 2 is rendered as 32x32 pixels and drawn into the 16x16 rectangle.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = scaledPixmap(rect.size(), mode, state, dpr);
        painter->drawPixmap(rect, pm);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The common end of paint and pixmap. The on/off state is ignored, so both states look alike.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const QSize pixels = size * scale;
        // An empty size or an unreadable SVG gives a null pixmap, before a painter is opened on
        // it.
        if (pixels.isEmpty() || !FRenderer->isValid()) return {};
        // The mode is part of the key because the disabled picture is altered before it is stored.
        const QString key = QStringLiteral("galv-icon:%1:%2x%3:%4")
                                .arg(FPath)
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(static_cast<int>(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm)) return pm;
        pm = QPixmap(pixels);
        // A new pixmap starts with undefined contents, and the SVG need not cover all of it.
        pm.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixmap is restyled, replaced or cached.
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            QSizeF box = FRenderer->defaultSize();
            // Fits the drawing without distortion and centres it: a 24x12 image in 32x32 pixels
            // becomes 32x16, placed at (0, 8).
            box.scale(QSizeF(pixels), Qt::KeepAspectRatio);
            const QRectF target((pixels.width() - box.width()) / 2, (pixels.height() - box.height()) / 2, box.width(),
                                box.height());
            FRenderer->render(&p, target);
        }
        // Greying is left to the style so that it suits the widgets around it; the style needs a
        // running application, hence the qApp test.
        if (mode == QIcon::Disabled && qApp) {
            QStyleOption opt;
            opt.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
        }
        pm.setDevicePixelRatio(scale);
        QPixmapCache::insert(key, pm);
        return pm;
    }

    // A list for callers that ask which sizes exist; rendering is not limited to these.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }
    // QIcon::isNull asks this, so TIcons::Icon sees an icon with an unreadable SVG as an unfilled
    // slot and tries it again on the next call.
    bool isNull() override { return !FRenderer->isValid(); }
    QString key() const override { return QStringLiteral("galv-svg"); }
    QIconEngine* clone() const override { return new TSvgIconEngine(*this); }

private:
    QString FPath;
    std::shared_ptr<QSvgRenderer> FRenderer;  // shared by the copies Qt makes of an icon
};

}  // namespace

TImageList::TImageList(std::initializer_list<std::pair<int, TIcon>> images) : FImages(images) {}

// An unlisted number gives an empty icon, and if a number is listed twice the first entry wins.
QIcon TImageList::Image(int index) const {
    for (const auto& [i, icon] : FImages)
        if (i == index) return TIcons::Icon(icon);
    return {};
}

bool TImageList::Has(int index) const {
    return std::any_of(FImages.begin(), FImages.end(), [index](const auto& p) { return p.first == index; });
}

std::vector<int> TImageList::Indexes() const {
    std::vector<int> out;
    for (const auto& p : FImages) out.push_back(p.first);
    return out;
}

QString TIcons::Path(TIcon icon) {
    const int i = static_cast<int>(icon);
    // Count_ itself is refused too, as it lies one past the last name.
    if (i < 0 || i >= static_cast<int>(TIcon::Count_)) return {};
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(kNames[i]));
}

QIcon TIcons::Icon(TIcon icon) {
    static std::vector<QIcon> cache(static_cast<size_t>(TIcon::Count_));
    const int i = static_cast<int>(icon);
    // Path has its own range check, but it is called too late to protect the slot access below.
    if (i < 0 || i >= static_cast<int>(TIcon::Count_)) return {};
    QIcon& slot = cache[static_cast<size_t>(i)];
    // Made on first use, so the SVG is parsed once; the QIcon takes ownership of the engine.
    if (slot.isNull()) slot = QIcon(new TSvgIconEngine(Path(icon)));
    return slot;
}

void TIcons::PaintSplash(QPainter& painter, const QRectF& r) {
    QSvgRenderer splash(QStringLiteral(":/icons/splash.svg"));
    // Save and restore give the caller its painter back with its own render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    splash.render(&painter, r);
    painter.restore();
}

const TImageList& TIcons::TreeImages() {
    // The numbers have gaps: 17 gives FilterNegative, while 3 to 16 give an empty icon. Like the
    // lists below, this one is built on the first call and lives until the program ends, so the
    // reference may be kept.
    static const TImageList list{{0, TIcon::Rubric},          {1, TIcon::Remedy},         {2, TIcon::RemedyGrade1},
                                 {17, TIcon::FilterNegative}, {18, TIcon::FilterPositive}, {21, TIcon::RubricCustom}};
    return list;
}

const TImageList& TIcons::SearchListImages() {
    static const TImageList list{{0, TIcon::Rubric}, {1, TIcon::RubricXRef}, {2, TIcon::RubricXRefRemedies}};
    return list;
}

const TImageList& TIcons::OutlookImages() {
    static const TImageList list{{0, TIcon::Desktop}, {1, TIcon::DesktopCurrent}};
    return list;
}

const TImageList& TIcons::RemedyImages() {
    // RemedyNodeIcon relies on these two numbers, passing 1 for a polychrest and 0 otherwise.
    static const TImageList list{{0, TIcon::Remedy}, {1, TIcon::Polychrest}};
    return list;
}

const TImageList& TIcons::FamilyImages() {
    static const TImageList list{{0, TIcon::Family}};
    return list;
}

const TImageList& TIcons::MenuImages() {
    static const TImageList list{{15, TIcon::Repertorization},
                                 {20, TIcon::ViewTree},
                                 {21, TIcon::ViewSearch},
                                 {23, TIcon::AnalysisRemedies},
                                 {29, TIcon::AnalysisFamilies}};
    return list;
}

const TImageList& TIcons::RepTreeImages() {
    // Not interchangeable with the kinds of RepTreeNodeIcon: 2 is the heading picture here but the
    // cross-reference picture there.
    static const TImageList list{{0, TIcon::TreeFolder}, {1, TIcon::TreeRubric}, {2, TIcon::TreeHeading}};
    return list;
}

void TIcons::InstallApplicationIcon(QApplication& app) { app.setWindowIcon(Icon(TIcon::App)); }

}  // namespace galv
