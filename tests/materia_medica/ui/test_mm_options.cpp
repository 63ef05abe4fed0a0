// The options dialog driven by its buttons: order, checks, colours, labels, refusal, single choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "materia_medica/ui/mmoptionsform.h"
#include "storage/base/codepage.h"

#include "materia_medica/ui/viewer_test_app.h"

using namespace galv;
using namespace galv::mm;

namespace {

using viewer_test::App;

TSourcesInfo Src(int id, const char* author, const char* shortName, bool displayable = true) {
    return {id, cp1250::fromUtf8(author), cp1250::fromUtf8(shortName), displayable, ""};
}

struct OptionsFixture : ::testing::Test {
    std::vector<TOptionsPack> packs = {
        {-1, "", {Src(1, "Kent", "Kent MM"), Src(2, "Boericke", "Boer"), Src(3, "Skryté", "Hid", false)}},
        {0, "Detská", {Src(1, "Detská MM", "Det")}},
    };
    std::vector<TUsedSourceRec> list = {{2, true, 255, -1}, {1, true, -1, 0}, {1, false, -1, -1}, {3, true, -1, -1}};
    TMMBrowserSettings settings;
    std::map<std::pair<int, int>, QString> labels;
    std::optional<QColor> colour;

    TMMOptionsForm::THost Host() {
        TMMOptionsForm::THost h;
        h.Packs = [this] { return packs; };
        h.UsedSources = &list;
        h.Settings = &settings;
        h.SetSourceLabel = [this](int pack, int id, const QString& l) { labels[{pack, id}] = l; };
        h.ChooseColor = [this](const QColor&) { return colour; };
        return h;
    }
    static std::string Dump(const std::vector<TUsedSourceRec>& l) {
        std::string s;
        for (const TUsedSourceRec& r : l)
            s += std::to_string(r.SourceId) + (r.Used ? "Y" : "N") + (r.Color == -1 ? "" : ":" + std::to_string(r.Color)) +
                 "@" + std::to_string(r.PackIndex) + " ";
        return s;
    }
    static std::string Orders(const TMMOptionsForm& f) {
        std::string s;
        for (const TOptionNodeRec& r : f.Rows()) s += r.ShortName.toStdString() + "=" + std::to_string(r.DisplayOrder) + " ";
        return s;
    }
    static void Select(TMMOptionsForm& f, std::initializer_list<int> rows) {
        f.MMList->clearSelection();
        for (int r : rows) f.MMList->topLevelItem(r)->setSelected(true);
    }
};

}  // namespace

TEST_F(OptionsFixture, FillNumbersTheListsPriority) {
    App();
    TMMOptionsForm f(Host());
    // Rows in source order, pack by pack; numbers from the list's order.
    EXPECT_EQ(Orders(f), "Kent MM=0 Boer=1 Hid=2 Det=3 ");
    EXPECT_EQ(f.Rows()[1].Color, 255);
    EXPECT_EQ(f.MMList->topLevelItem(3)->text(4), QString::fromUtf8("Detská"));
    EXPECT_EQ(f.MMList->topLevelItem(0)->text(4), QString::fromUtf8("Hlavný MM Pack"));
}

TEST_F(OptionsFixture, MovesAndChecks) {
    App();
    struct Case {
        const char* name;
        std::initializer_list<int> selected;
        void (TMMOptionsForm::*action)();
        const char* orders;
    } cases[] = {
        {"up", {1, 3}, &TMMOptionsForm::MoveUp, "Boer=1 Kent MM=0 Det=2 Hid=3 "},
        {"up stops at the first row", {0, 1}, &TMMOptionsForm::MoveUp, "Kent MM=0 Boer=1 Hid=2 Det=3 "},
        {"down", {0, 2}, &TMMOptionsForm::MoveDown, "Boer=1 Kent MM=0 Det=2 Hid=3 "},
        {"top keeps selection order", {2, 3}, &TMMOptionsForm::MoveTop, "Hid=1 Det=2 Kent MM=0 Boer=3 "},
        {"bottom", {0, 1}, &TMMOptionsForm::MoveBottom, "Hid=1 Det=2 Kent MM=0 Boer=3 "},
        {"select all", {}, &TMMOptionsForm::SelectAll, "Kent MM=1 Boer=2 Hid=3 Det=4 "},
        {"unselect all keeps the selected", {2}, &TMMOptionsForm::UnselectAll, "Kent MM=0 Boer=0 Hid=1 Det=0 "},
        {"unselect all without selection", {}, &TMMOptionsForm::UnselectAll, "Kent MM=1 Boer=0 Hid=0 Det=0 "},
    };
    for (const Case& c : cases) {
        TMMOptionsForm f(Host());
        Select(f, c.selected);
        (f.*c.action)();
        EXPECT_EQ(Orders(f), c.orders) << c.name;
    }
    // The last checked row cannot be unchecked.
    TMMOptionsForm f(Host());
    f.UnselectAll();
    f.MMList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Orders(f), "Kent MM=1 Boer=0 Hid=0 Det=0 ");
}

TEST_F(OptionsFixture, ColoursOkAndLabels) {
    App();
    TMMOptionsForm f(Host());
    Select(f, {0, 3});
    colour = QColor(0, 128, 255);
    f.ChooseSelectedColor();
    Select(f, {1});
    colour.reset();  // cancelled colour dialog
    f.ChooseSelectedColor();
    f.MMList->topLevelItem(2)->setText(2, "nový; popis");
    f.OkClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // 0x00BBGGRR: blue 255, green 128, red 0.
    EXPECT_EQ(Dump(list), "1N:16744448@-1 2Y@-1 3Y@-1 1Y:16744448@0 ");
    EXPECT_EQ(labels[std::make_pair(-1, 3)], "nový; popis");
    EXPECT_TRUE(settings.GetWindowRect(kRectOptions).Stored());
    EXPECT_EQ(TMMOptionsForm::ToQColor(255), QColor(255, 0, 0));
}

TEST_F(OptionsFixture, OnlyHiddenSourcesAreRefusedUnlessNoneCanShow) {
    App();
    {
        TMMOptionsForm f(Host());
        Select(f, {2});
        f.UnselectAll();  // only the non-displayable row stays checked
        bool warned = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    warned = box->text().startsWith(QString::fromUtf8("Zvolili ste si len"));
                    box->accept();
                }
        });
        f.show();
        f.OkClick();
        EXPECT_TRUE(warned);
        EXPECT_TRUE(f.isVisible());
        // Cancel still leaves, and labels are handed over on Cancel too.
        f.MMList->topLevelItem(0)->setText(2, "zrušené");
        f.reject();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(labels[std::make_pair(-1, 1)], QString::fromUtf8("zrušené"));
    }
    packs = {{-1, "", {Src(3, "Skryté", "Hid", false)}}};
    list = {{3, true, -1, -1}};
    TMMOptionsForm f(Host());
    f.OkClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);  // nothing displayable: the dialog is never a trap
}

TEST_F(OptionsFixture, SingleChoice) {
    App();
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    TMMOptionsForm::THost h = Host();
    h.SingleSourceId = 1;
    h.SingleMMPack = 0;
    TMMOptionsForm f(h);
    f.SetSingleChoice();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Zvolenie Matérie Medicy"));
    QStringList names;
    for (const TOptionNodeRec& r : f.Rows()) names << r.ShortName;
    EXPECT_EQ(names, (QStringList{"Boer", "Det", "Kent MM"}));  // hidden row gone, sorted
    EXPECT_EQ(f.MMList->topLevelItem(1)->checkState(0), Qt::Checked);  // same id 1, but pack 0
    f.MMList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(f.MMList->topLevelItem(1)->checkState(0), Qt::Unchecked);
    const std::string before = Dump(list);
    f.show();
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) f.grab().save(QDir(shots).filePath("mm_options_single.png"));
    f.OkClick();
    EXPECT_EQ(f.ChosenSourceId(), 2);
    EXPECT_EQ(f.ChosenPackIndex(), -1);
    EXPECT_EQ(Dump(list), before);
}

TEST_F(OptionsFixture, Screenshot) {
    App();
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (shots.isEmpty()) GTEST_SKIP();
    TMMOptionsForm f(Host());
    f.show();
    Select(f, {1});
    f.grab().save(QDir(shots).filePath("mm_options.png"));
}
