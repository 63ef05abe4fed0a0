// Text from users and packs in the browser's windows: the fields whose text is kept in code page 1250
// (the query, the find text, a pack's name, a source's label) leave out what it cannot hold as it is
// typed or pasted, and names with markup or '&' show as they stand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "demo_browser_test.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmfinddialog.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmpackforms.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "materia_medica/ui/mmtabstrip.h"
#include "storage/base/codepage.h"
#include "windows/user_text.h"

using namespace galv;
using namespace galv::mm;
using galvtest::NameInputs;
using galvtest::TNameInput;

namespace {

constexpr int kPackRole = Qt::UserRole + 1;  // the options list's pack index; UserRole holds the source id

class BrowserUserText : public viewer_test::DemoBrowserTest {
protected:
    // The in-place editor a view has open.
    static QLineEdit* OpenEditor(QAbstractItemView* view) {
        for (int i = 0; i < 50; ++i) {
            if (auto* e = view->viewport()->findChild<QLineEdit*>(); e && e->isVisible()) return e;
            QTest::qWait(10);
        }
        return nullptr;
    }
    static QWidget* Focused(QWidget* field) { return galvtest::ClickAndSelectAll(field); }
    // The first source of the used-source list, and a source's label in its pack.
    std::pair<int, int> FirstSource() const {
        const TUsedSourceRec& r = form->Options().UsedSources.front();
        return {r.PackIndex, r.SourceId};
    }
    QString StoredLabel(std::pair<int, int> source) const {
        return cp1250::toUnicode(form->Packs().Pack(source.first)->GetSourceLabel(source.second));
    }
    // Opens the options dialog with the toolbar's button; edit works on the shown dialog before OK.
    void InOptions(std::pair<int, int> source, const std::function<void(TMMOptionsForm&, QTreeWidgetItem*)>& edit) {
        form->RunOptionsDialog = [&](TMMOptionsForm& f) {
            f.show();
            galvtest::ActivateWindowOf(&f);
            QTreeWidgetItem* row = nullptr;
            for (int i = 0; i < f.MMList->topLevelItemCount() && !row; ++i) {
                QTreeWidgetItem* it = f.MMList->topLevelItem(i);
                if (it->data(0, kPackRole).toInt() == source.first && it->data(0, Qt::UserRole).toInt() == source.second) row = it;
            }
            EXPECT_TRUE(row);
            if (row) edit(f, row);
            f.OkClick();
            return true;
        };
        Click(form->OptionsButton);
    }
    // The caption of the main strip's tab of the source, when the current remedy has one.
    QString TabCaption(std::pair<int, int> source) const {
        for (size_t i = 0; i < form->Tabs().size(); ++i)
            if (!form->Tabs()[i].HitList && form->Tabs()[i].PackIndex == source.first && form->Tabs()[i].SourceId == source.second)
                return form->MainPageControl->tabText(static_cast<int>(i));
        return QStringLiteral("(no tab)");
    }
};

struct TField {
    const char* name;
    // Brings the field up and hands the widget that takes the keys to feed, which types or pastes.
    std::function<void(const std::function<void(QWidget*)>& feed)> edit;
    // What the field and the windows show of the input, and what the program keeps.
    std::function<QStringList()> shownAndKept;
};

}  // namespace

TEST_F(BrowserUserText, FieldsShowAndKeepWhatCodePage1250Holds) {
    ASSERT_TRUE(galvtest::ActivateWindowOf(form.get()));
    const auto source = FirstSource();
    TNewMMForm newPack(form.get());
    QString label;  // the options row's label after its editor closed
    const std::vector<TField> fields = {
        {"query box", [&](auto feed) { feed(Focused(form->SearchComboBox)); },
         [&] { return QStringList{form->SearchComboBox->currentText()}; }},
        {"find dialog's text",
         [&](auto feed) {
             // The find command is on a text tab; it shows the dialog with the query's first word.
             TMMTabStrip* strip = form->MainPageControl;
             for (int i = 0; i < strip->count(); ++i)
                 if (!form->Tabs()[static_cast<size_t>(i)].HitList) {
                     QTest::mouseClick(strip, Qt::LeftButton, {}, strip->TabRect(i).center());
                     break;
                 }
             Click(form->SearchTextButton);
             feed(Focused(form->FindDialog->FindEdit));
         },
         [&] { return QStringList{form->FindDialog->FindEdit->text(), form->FindDialog->FindText()}; }},
        {"new pack's name",
         [&](auto feed) {
             newPack.show();
             galvtest::ActivateWindowOf(&newPack);
             feed(Focused(newPack.Edit1));
         },
         [&] { return QStringList{newPack.Edit1->text()}; }},
        {"source label (the options list's editor)",
         [&](auto feed) {
             InOptions(source, [&](TMMOptionsForm& f, QTreeWidgetItem* row) {
                 f.MMList->setCurrentItem(row);
                 Click(f.RenameButton);
                 QLineEdit* editor = OpenEditor(f.MMList);
                 ASSERT_TRUE(editor);
                 feed(Focused(editor));
                 galvtest::KeyClick(editor, Qt::Key_Return);
                 QCoreApplication::processEvents();  // the view commits the editor's text in a queued call
                 label = row->text(2);
             });
         },
         [&] { return QStringList{label, StoredLabel(source), TabCaption(source)}; }},
    };
    for (const TField& field : fields) {
        for (const TNameInput& input : NameInputs()) {
            for (bool paste : {false, true}) {
                SCOPED_TRACE(std::string(field.name) + ": " + input.what + (paste ? ", pasted" : ", typed"));
                field.edit([&](QWidget* keys) {
                    galvtest::HideToolTip();
                    if (paste) galvtest::Paste(keys, input.typed);
                    else galvtest::Type(keys, input.typed);
                    EXPECT_EQ(galvtest::LeftOutNoteShown(), input.noted);
                });
                for (const QString& s : field.shownAndKept()) EXPECT_EQ(s, input.kept);
                // Nothing becomes '?' on the way into code page 1250.
                for (const QString& s : field.shownAndKept()) EXPECT_EQ(cp1250::toUnicode(cp1250::fromUnicode(s)), s);
            }
        }
    }
}

TEST_F(BrowserUserText, NamesWithMarkupShowAsTheyStand) {
    const QStringList names = {QStringLiteral("<b>Kent</b>"), QStringLiteral("Boericke & Tafel"),
                               QString::fromUtf8("<i>Ďaleko</i> &amp; blízko"), QStringLiteral("A&&B <br> C")};
    // The source of the first hit row, as its preview names it.
    Search(QStringLiteral("hlava"));
    QTableView* grid = form->StringGrid1;
    ASSERT_GT(grid->model()->rowCount(), 0);
    auto previewFirstRow = [&]() -> TPreviewForm* {
        galvtest::ClickItem(grid, grid->model()->index(0, 0));
        galvtest::KeyClick(grid, Qt::Key_Return);  // Enter previews the row
        TPreviewForm* preview = form->Preview();
        return preview && preview->TabCount() > 0 ? preview : nullptr;
    };
    TPreviewForm* preview = previewFirstRow();
    ASSERT_TRUE(preview);
    const std::pair<int, int> source{preview->TabPackIndex(0), preview->TabSourceId(0)};
    preview->hide();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // A source's label: the options list, the browser's tabs and the preview's tabs.
        InOptions(source, [&](TMMOptionsForm&, QTreeWidgetItem* row) { row->setText(2, name); });
        EXPECT_EQ(StoredLabel(source), name);
        EXPECT_EQ(TabCaption(source), name) << "the browser's strip paints its captions as they stand";
        Search(QStringLiteral("hlava"));  // OK in the options dropped the results
        preview = previewFirstRow();
        ASSERT_TRUE(preview);
        int tab = -1;
        for (int t = 0; t < preview->TabCount(); ++t)
            if (preview->TabPackIndex(t) == source.first && preview->TabSourceId(t) == source.second) tab = t;
        ASSERT_GE(tab, 0);
        EXPECT_EQ(galvtest::ShownCaption(preview->PreviewPageControl->tabText(tab)), name);
        preview->hide();

        // The word the suggestions name and the remedy the picker did not recognise.
        QString asked;
        QString chosen;
        TSuggestionsForm::Choose(form.get(), name, {QStringLiteral("strach")}, chosen, [&](TSuggestionsForm& f) {
            f.show();
            asked = galvtest::ShownText(f.statictext1);
            f.reject();
        });
        EXPECT_EQ(asked, name);
        TSelectRemedyForm picker(form.get());
        picker.SetUnrecognisedName(name);
        EXPECT_EQ(galvtest::ShownText(picker.Label3), name);
    }
    // The status line's labels name remedies and sources as the packs spell them.
    for (const char* l : {"MMInfoLabel", "SearchInfoLabel", "SearchTimeLabel"}) {
        QLabel* label = form->findChild<QLabel*>(QString::fromLatin1(l));
        ASSERT_TRUE(label);
        label->setText(names.front());
        EXPECT_EQ(galvtest::ShownText(label), names.front()) << l;
    }
}
