// The program's images: every icon of the set draws, every image number a window names is in its
// list, and the built windows show the right image on each kind of node (through DecorationRole);
// the toolbars show their images and fit the window. With GALV_SCREENSHOT_DIR set, a sheet of the
// whole set is left there to be looked at.
#include <QAbstractItemModel>
#include <QListWidget>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QTreeView>
#include <set>

#include "storage/base/codepage.h"
#include "windows/mainform_fixture.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/desktops.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "workspace/windows/familyform.h"
#include "toolkit/icons.h"
#include "workspace/windows/search_panel.h"

using namespace galv;
using namespace galvtest;

namespace {

// Pixels that are not transparent: an image that draws nothing has none.
int PaintedPixels(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

qint64 Key(const QVariant& decoration) { return decoration.value<QIcon>().cacheKey(); }

}  // namespace

TEST(Images, EveryIconOfTheSetDraws) {
    App();
    const int count = static_cast<int>(TIcon::Count_);
    constexpr int kColumns = 12;
    QImage sheet(kColumns * 60, (count + kColumns - 1) / kColumns * 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < count; ++i) {
        const TIcon icon = static_cast<TIcon>(i);
        SCOPED_TRACE(TIcons::Path(icon).toStdString());
        ASSERT_TRUE(QFile::exists(TIcons::Path(icon)));
        ASSERT_FALSE(TIcons::Icon(icon).isNull());
        for (int size : {16, 32}) EXPECT_GT(PaintedPixels(TIcons::Icon(icon), size), size * size / 20);
        const QPoint cell(i % kColumns * 60, i / kColumns * 40);
        TIcons::Icon(icon).paint(&p, QRect(cell + QPoint(4, 12), QSize(16, 16)));
        TIcons::Icon(icon).paint(&p, QRect(cell + QPoint(24, 4), QSize(32, 32)));
    }
    p.end();
    const QString dir = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) sheet.save(dir + QStringLiteral("/icon-set.png"));
}

TEST(Images, SplashPictureFillsTheSplashWindow) {
    App();
    QImage picture(400, 450, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    TIcons::PaintSplash(p, QRectF(picture.rect()));
    p.end();
    int painted = 0;
    for (int y = 0; y < picture.height(); y += 5)
        for (int x = 0; x < picture.width(); x += 5) painted += qAlpha(picture.pixel(x, y)) == 255;
    EXPECT_EQ(painted, (400 / 5) * (450 / 5));
}

TEST(Images, ImageListsHoldEveryNumberTheWindowsName) {
    App();
    struct Case {
        const char* list;
        const TImageList& images;
        std::vector<int> indexes;
    } cases[] = {
        {"desktop trees", TIcons::TreeImages(), {0, 1, 2, 17, 18, 21}},
        {"search list", TIcons::SearchListImages(), {0, 1, 2}},
        {"desktop bar", TIcons::OutlookImages(), {0, 1}},
        {"remedy lists", TIcons::RemedyImages(), {0, 1}},
        {"families tree", TIcons::FamilyImages(), {0}},
        {"menu items", TIcons::MenuImages(), {15, 20, 21, 23, 29}},
        {"repertory tree", TIcons::RepTreeImages(), {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::set<qint64> distinct;
        for (int i : c.indexes) {
            ASSERT_TRUE(c.images.Has(i)) << i;
            EXPECT_GT(PaintedPixels(c.images.Image(i), 16), 10) << i;
            distinct.insert(c.images.Image(i).cacheKey());
        }
        // Each number its own picture within a list, so the user can tell the nodes apart.
        EXPECT_EQ(distinct.size(), c.indexes.size());
        EXPECT_TRUE(c.images.Image(99).isNull());
    }
}

TEST_F(MainFormTest, NodesOfTheBuiltWindowsShowTheirImages) {
    prompt.Answer(TPromptAnswer::Yes);  // "Zlúčiť rubriky?"
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    TWorkspace& ws = form->Workspace();
    ASSERT_TRUE(ws.FRepInfo && ws.FRepInfo->Opened);
    EXPECT_FALSE(form->windowIcon().isNull());

    // A desktop with every kind of rubric: plain, positive and negative filter, merged, custom and a
    // family filter.
    std::vector<int32_t> ids;
    ws.ReadQuery.Open("SELECT SymId FROM " + ws.FRepInfo->BridgeTable +
                      " GROUP BY SymId ORDER BY COUNT(*) DESC, SymId LIMIT 5");
    for (; !ws.ReadQuery.Eof(); ws.ReadQuery.Next()) ids.push_back(static_cast<int32_t>(ws.ReadQuery.AsInteger(0)));
    ws.ReadQuery.Close();
    ASSERT_EQ(ids.size(), 5u);
    TDesktops& d = form->Desktops();
    for (int32_t id : ids) d.AddRubricToDesktop("R" + std::to_string(id), id);
    TDesktop& desk = *d.CurrentDesktop();
    auto node = [&](int32_t symId) -> TDesktopNode* {
        for (const auto& r : desk.Rubrics)
            if (r->Data.SymId == symId) return r.get();
        return nullptr;
    };
    auto select = [&](std::initializer_list<int32_t> symIds) {
        desk.ClearSelection();
        for (int32_t id : symIds) node(id)->Selected = true;
        desk.FocusedNode = node(*symIds.begin());
    };
    select({ids[0]});
    d.ToggleFilter(true);
    select({ids[1]});
    d.ToggleFilter(false);
    select({ids[2], ids[3]});
    ASSERT_TRUE(d.GroupRubrics());
    d.AddCustomRubric();
    form->FamilyForm->FocusFirstFamily();
    ASSERT_TRUE(form->FamilyForm->AddFamilyFilter(false));
    Drain();

    TDesktopTreeModel* model = form->DesktopPanel->Model();
    std::map<int, int> seen;  // image number -> rubric nodes showing it
    int remediesOfGrade1 = 0, remediesAbove = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex i = model->index(row, 0);
        const TDesktopNode* n = TDesktopTreeModel::NodeOf(i);
        SCOPED_TRACE(cp1250::toUnicode(n->Data.SymName).toStdString());
        const int want = n->Data.SymNegFilter ? 17 : n->Data.SymFilter ? 18 : n->Data.SymId == 0 ? 21 : 0;
        EXPECT_EQ(Key(i.data(Qt::DecorationRole)), TIcons::TreeImages().Image(want).cacheKey());
        EXPECT_FALSE(model->index(row, 1).data(Qt::DecorationRole).isValid()) << "the weight column has none";
        ++seen[want];
        for (int c = 0; c < model->rowCount(i); ++c) {
            const QModelIndex r = model->index(c, 0, i);
            const bool grade1 = TDesktopTreeModel::NodeOf(r)->Data.Weight == 1;
            (grade1 ? remediesOfGrade1 : remediesAbove)++;
            EXPECT_EQ(Key(r.data(Qt::DecorationRole)), TIcons::TreeImages().Image(grade1 ? 2 : 1).cacheKey());
        }
    }
    // plain; positive; negative and the negative family filter; merged and custom.
    EXPECT_EQ(seen, (std::map<int, int>{{0, 1}, {18, 1}, {17, 2}, {21, 2}}));
    EXPECT_GT(remediesOfGrade1, 0);
    EXPECT_GT(remediesAbove, 0);

    // The desktop bar: image 1 on the current desktop's button only.
    d.AddDesktop();
    d.SelectDesktop(1);
    Drain();
    QListWidget* bar = form->JvOutlookBar1;
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->item(0)->icon().cacheKey(), TIcons::OutlookImages().Image(0).cacheKey());
    EXPECT_EQ(bar->item(1)->icon().cacheKey(), TIcons::OutlookImages().Image(1).cacheKey());
    // Drawn as the current desktop: the button in a dark blue frame; the other one unframed.
    const QImage drawn = bar->viewport()->grab().toImage();
    const QRect current = bar->visualItemRect(bar->item(1)).adjusted(3, 2, -4, -3);
    const QRect other = bar->visualItemRect(bar->item(0)).adjusted(3, 2, -4, -3);
    EXPECT_EQ(drawn.pixelColor(current.left(), current.center().y()), QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(drawn.pixelColor(current.center().x(), current.top()), QColor(0x00, 0x00, 0x80));
    EXPECT_NE(drawn.pixelColor(other.left(), other.center().y()), QColor(0x00, 0x00, 0x80));
    Screenshot(*form, "images-desktop.png");

    // The search list: a rubric, a cross reference with remedies and one without.
    TGeneralInfo& g = ws.FGeneralInfo;
    int32_t plain = -1, xrefWith = -1, xrefWithout = -1;
    for (int32_t id = 1; id <= static_cast<int32_t>(g.XRefFlags.size()); ++id) {
        const bool has = GetRemedyCount(g.RemedyCountImage, id) != 0;
        if (!g.IsXRefSource(id) && has && plain < 0) plain = id;
        if (g.IsXRefSource(id) && has) (xrefWith < 0 ? xrefWith : xrefWithout) = id;
    }
    // The demo's references all have remedies: one of them loses its count, as a reference that
    // only points elsewhere.
    ASSERT_GT(xrefWithout, 0);
    g.RemedyCountImage[2 * static_cast<size_t>(xrefWithout) - 1] = 0;
    g.RemedyCountImage[2 * static_cast<size_t>(xrefWithout)] = 0;
    ASSERT_EQ(GetRemedyCount(g.RemedyCountImage, xrefWithout), 0);
    ASSERT_GT(plain, 0);
    ASSERT_GT(xrefWith, 0);
    ASSERT_GT(xrefWithout, 0);
    form->SearchPanel->ShowRubrics({plain, xrefWith, xrefWithout});
    TSearchListModel* list = form->SearchPanel->Model();
    const std::map<int32_t, int> wantList{{plain, 0}, {xrefWith, 2}, {xrefWithout, 1}};
    ASSERT_EQ(list->RubricCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex i = list->index(row, 0);
        EXPECT_EQ(Key(i.data(Qt::DecorationRole)),
                  TIcons::SearchListImages().Image(wantList.at(list->SymIdOf(i))).cacheKey())
            << list->SymIdOf(i);
    }

    // The families tree and its remedies, polychrests marked.
    TFamilyForm& fam = *form->FamilyForm;
    const QModelIndex family = fam.FamiliesTree->model()->index(0, 0);
    EXPECT_EQ(Key(family.data(Qt::DecorationRole)), TIcons::FamilyImages().Image(0).cacheKey());
    QAbstractItemModel* remedies = fam.RemedyTree->model();
    ASSERT_GT(remedies->rowCount(), 0);
    for (int row = 0; row < remedies->rowCount(); ++row) {
        const QModelIndex i = remedies->index(row, 0);
        const int want = ws.IsPolychrest(i.data(Qt::UserRole + 1).toInt()) ? 1 : 0;
        EXPECT_EQ(Key(i.data(Qt::DecorationRole)), TIcons::RemedyImages().Image(want).cacheKey());
    }
}

TEST_F(MainFormTest, ToolbarsShowImagesAndFitTheWindow) {
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    // Captions the design gives; every other button is known by its image and its hint.
    const QStringList captions = {"S", QString::fromUtf8("ô"), "Tt", "TT", "=", "Search Wordnet"};
    for (QToolBar* tb : form->Toolbars()) {
        for (QAction* a : tb->actions()) {
            if (a->isSeparator() || !a->isVisible() || qobject_cast<QWidgetAction*>(a)) continue;
            SCOPED_TRACE(a->objectName().toStdString());
            if (captions.contains(a->text())) {
                EXPECT_TRUE(a->icon().isNull());
            } else {
                EXPECT_FALSE(a->icon().isNull());
                EXPECT_FALSE(a->toolTip().isEmpty());
            }
        }
    }
    // At the window's default size and maximised on a 1366 x 768 screen, nothing hides behind a
    // toolbar's extension button: each row of toolbars needs no more than the window's width.
    std::vector<int> rows;
    for (QToolBar* tb : form->Toolbars()) {
        if (rows.empty() || form->toolBarBreak(tb)) rows.push_back(0);
        rows.back() += tb->sizeHint().width() + 4;  // the layout's spacing
    }
    ASSERT_EQ(rows.size(), 2u);
    for (int width : rows) EXPECT_LE(width, 1000) << "the default width";
}
