/*
 * Saves and restores where a main window's toolbars are docked. currentPlaces turns the live
 * geometry into records of edge, line, offset and visibility. Saving writes each record to the
 * toolbar's own ini section; loading starts from the same records, overlays what the file holds,
 * sorts them and docks the toolbars again in that order. Sections are named after object names, so
 * these must be distinct and stay the same between runs. A stored offset only decides the order
 * within a line; the exact position is not restored.
 */
#include "toolkit/toolbarlayout.h"

#include <QLayout>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <map>
#include <vector>

#include "storage/base/inifile.h"

namespace galv {

namespace {
const QString kDockedTo = QStringLiteral("DockedTo");
const QString kDockRow = QStringLiteral("DockRow");
const QString kDockPos = QStringLiteral("DockPos");
const QString kVisible = QStringLiteral("Visible");

struct TAreaName {
    Qt::ToolBarArea area;
    const char* name;
};
constexpr TAreaName kAreas[] = {{Qt::TopToolBarArea, "Top"},
                                {Qt::BottomToolBarArea, "Bottom"},
                                {Qt::LeftToolBarArea, "Left"},
                                {Qt::RightToolBarArea, "Right"}};

QString areaName(Qt::ToolBarArea a) {
    for (const auto& n : kAreas)
        if (n.area == a) return QString::fromLatin1(n.name);
    // An area that is not one of the four edges is written as Top.
    return QStringLiteral("Top");
}

// Ignores case. For an unknown name out stays untouched, so it may be read only after true.
bool areaFromName(const QString& s, Qt::ToolBarArea& out) {
    for (const auto& n : kAreas)
        if (s.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            out = n.area;
            return true;
        }
    return false;
}

bool horizontal(Qt::ToolBarArea a) { return a == Qt::TopToolBarArea || a == Qt::BottomToolBarArea; }

// One toolbar's place: row counts the lines of its edge from 0, pos is the offset along the line
// (x on the top and bottom edges, y on the sides), and order is the index in the caller's list,
// which breaks ties.
struct TPlace {
    QToolBar* toolbar = nullptr;
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    int row = 0;
    int pos = 0;
    int order = 0;
    bool visible = true;
};

// Lines and offsets as the window lays the toolbars out now.
std::vector<TPlace> currentPlaces(QMainWindow& window, const QList<QToolBar*>& toolbars) {
    // Applies pending layout changes first; otherwise x() and y() could still be the old ones.
    if (window.layout()) window.layout()->activate();
    std::vector<TPlace> places;
    for (int i = 0; i < toolbars.size(); ++i) {
        QToolBar* tb = toolbars[i];
        TPlace p;
        p.toolbar = tb;
        p.area = window.toolBarArea(tb);
        if (p.area == Qt::NoToolBarArea) p.area = Qt::TopToolBarArea;
        p.pos = horizontal(p.area) ? tb->x() : tb->y();
        p.order = i;
        // Asks for the toolbar's own state; isVisible() would also be false while the window
        // itself is not shown.
        p.visible = !tb->isHidden();
        places.push_back(p);
    }
    // Number the lines of each edge from the window's edge inwards.
    for (const auto& a : kAreas) {
        std::vector<TPlace*> in;
        for (auto& p : places)
            if (p.area == a.area) in.push_back(&p);
        // A measure that grows inwards from the edge. Bottom and right are negated because there
        // the larger coordinate lies nearer the edge: bottom toolbars at y 700 and 670 give -700
        // and -670, so the one at 700 comes first.
        auto across = [&](const TPlace* p) {
            const QToolBar* tb = p->toolbar;
            switch (a.area) {
                case Qt::TopToolBarArea: return tb->y();
                case Qt::BottomToolBarArea: return -tb->y();
                case Qt::LeftToolBarArea: return tb->x();
                default: return -tb->x();
            }
        };
        std::stable_sort(in.begin(), in.end(), [&](const TPlace* l, const TPlace* r) { return across(l) < across(r); });
        int row = -1;
        int last = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            int c = across(in[i]);
            // Toolbars at the same distance share a line: top ones at y 24, 24 and 54 get rows 0,
            // 0 and 1.
            if (i == 0 || c != last) ++row;
            last = c;
            in[i]->row = row;
        }
    }
    return places;
}
}  // namespace

QString ToolbarSectionName(const QToolBar* toolbar) { return QStringLiteral("Toolbars") + toolbar->objectName(); }

void SaveToolbarLayout(QMainWindow& window, const QList<QToolBar*>& toolbars, TIniFile& ini) {
    for (const TPlace& p : currentPlaces(window, toolbars)) {
        const QString section = ToolbarSectionName(p.toolbar);
        ini.WriteString(section, kDockedTo, areaName(p.area));
        ini.WriteInteger(section, kDockRow, p.row);
        ini.WriteInteger(section, kDockPos, p.pos);
        ini.WriteBool(section, kVisible, p.visible);
    }
}

void LoadToolbarLayout(QMainWindow& window, const QList<QToolBar*>& toolbars, const TIniFile& ini) {
    std::vector<TPlace> places = currentPlaces(window, toolbars);
    bool any = false;
    for (TPlace& p : places) {
        const QString section = ToolbarSectionName(p.toolbar);
        if (!ini.SectionExists(section)) continue;
        any = true;
        Qt::ToolBarArea area;
        // An unknown edge, or one the toolbar does not allow, keeps the present edge; line and
        // offset are still read.
        if (areaFromName(ini.ReadString(section, kDockedTo), area) && (p.toolbar->allowedAreas() & area)) {
            // The present offset was measured along the old edge and must not serve as the default
            // on the new one.
            if (area != p.area) p.pos = 0;
            p.area = area;
        }
        int row = ini.ReadInteger(section, kDockRow, p.row);
        // A line outside 0 to 63 is ignored and the present one kept; the offset below is checked
        // the same way.
        if (row >= 0 && row < 64) p.row = row;
        int pos = ini.ReadInteger(section, kDockPos, p.pos);
        if (pos >= 0 && pos < 100000) p.pos = pos;
        p.visible = ini.ReadBool(section, kVisible, p.visible);
    }
    // With nothing stored for these toolbars the window's present layout is left alone.
    if (!any) return;

    // addToolBar appends to the end of an edge's last line, so the toolbars must come in their
    // final order.
    std::stable_sort(places.begin(), places.end(), [](const TPlace& l, const TPlace& r) {
        if (l.area != r.area) return l.area < r.area;
        if (l.row != r.row) return l.row < r.row;
        if (l.pos != r.pos) return l.pos < r.pos;
        return l.order < r.order;
    });
    // Taking every toolbar out empties (and so drops) the old lines; the breaks below make the new ones.
    for (const TPlace& p : places) window.removeToolBar(p.toolbar);
    Qt::ToolBarArea lastArea = Qt::NoToolBarArea;
    int lastRow = -1;
    for (const TPlace& p : places) {
        // The first toolbar of an edge needs no break. Only a change of row matters, not its size:
        // stored rows 0 and 5 become two adjacent lines.
        if (p.area == lastArea && p.row != lastRow) window.addToolBarBreak(p.area);
        window.addToolBar(p.area, p.toolbar);
        // removeToolBar has hidden the toolbar, so its visibility must be set again.
        p.toolbar->setVisible(p.visible);
        lastArea = p.area;
        lastRow = p.row;
    }
}

}  // namespace galv
