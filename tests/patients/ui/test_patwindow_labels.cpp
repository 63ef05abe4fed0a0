// Every caption of the patient window and of the import's duplicate question shows whole at the default
// font and size: a label, radio button or check box whose text, as the painter draws it, reaches past
// the room the control gives it, and a drop-down whose current choice is wider than its field, fail.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTimer>

#include "modal_watch.h"
#include "patients/core/exchange.h"
#include "patients/ui/exportdataform.h"
#include "patients/ui/patient_exchange_wiring.h"
#include "patients/ui/patwindow_fixture.h"
#include "patients/ui/searchpmsform.h"
#include "toolkit/questionform.h"

using namespace galv;
using namespace galvtest;

namespace {

// How far a text reaches when the painter draws it from the left edge, in pixels: the last column
// with ink in it, glyphs that overhang their advance included. Mnemonic marks are drawn as a label
// draws them.
int InkExtent(const QWidget* w, const QString& text) {
    const QFontMetrics fm(w->font());
    QPixmap pixmap(fm.horizontalAdvance(text) + 4 * fm.height(), 2 * fm.height());
    pixmap.fill(Qt::white);
    {
        QPainter p(&pixmap);
        p.setFont(w->font());
        p.setPen(Qt::black);
        p.drawText(pixmap.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
    }
    const QImage image = pixmap.toImage();
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 200) return x + 1;
    return 0;
}

// The controls under root that show a text they cannot show whole, by name and text.
QStringList CutTexts(QWidget* root) {
    QStringList cut;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString text;
        int room = 0;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
            if (text.isEmpty()) continue;
            if (l->wordWrap()) {
                if (l->heightForWidth(l->contentsRect().width()) > l->contentsRect().height())
                    cut << w->objectName() + QStringLiteral(": ") + text;
                continue;
            }
            // A label paints its text clipped to its contents.
            room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
        } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            text = b->text();
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = text;
            o.rect = b->rect();
            const bool radio = qobject_cast<QRadioButton*>(w);
            room = b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &o, b).width();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable()) continue;  // an editable field scrolls its text
            text = c->currentText();
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.currentText = text;
            o.rect = c->rect();
            room = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width();
            text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        } else {
            continue;
        }
        if (text.isEmpty()) continue;
        const int needed = InkExtent(w, text);
        if (needed > room)
            cut << QStringLiteral("%1: %2 (%3 of %4 pixels)").arg(w->objectName(), text).arg(needed).arg(room);
    }
    return cut;
}

}  // namespace

TEST_F(PatWindowTest, EveryCaptionOfTheWindowShowsWholeAtTheDefaultSize) {
    Shown();
    ASSERT_EQ(form->size(), QSize(780, 584));
    ClickPerson(QString::fromUtf8("Kováčová"));
    auto* tabs = form->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    for (int tab : {int(PatientsTab), int(DiagnosisTab), int(TreatmentTab), int(HistoryTab)}) {
        SCOPED_TRACE(tab);
        ClickAt(tabs, tabs->tabRect(tab).center());
        ASSERT_EQ(form->ActiveTab(), tab);
        Drain();
        const QStringList cut = CutTexts(form.get());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
    }
}

// The question an import asks about a person the file holds already, as the program shows it, with
// each of its choices picked in turn.
TEST_F(PatWindowTest, TheImportsDuplicateQuestionShowsItsPromptAndEveryChoiceWhole) {
    Shown();
    TExportDataForm exportForm;
    TSearchPMSForm searchForm;
    WirePatientExchange(*form, exportForm, searchForm);
    const QString written = TPatExchange(form->PatData())
                                .ExportPatients({form->SelectedPersonId()}, false, false, QString(), Path("vymena.pms"));
    ASSERT_FALSE(written.isEmpty());
    // The program's own question dialog and message boxes from here.
    TPromptScope boxes(nullptr);
    chooser.Answers = {written};
    bool asked = false;
    // Each modal window is answered once it is up: the question checked choice by choice and left with
    // Nenaimportovať (nothing is written), the closing message closed.
    TModalWatch watch([&](QWidget* m) {
        auto* q = qobject_cast<TQuestionForm*>(m);
        if (!q) {
            if (auto* other = qobject_cast<QDialog*>(m)) other->accept();
            return;
        }
        asked = true;
        EXPECT_EQ(q->ComboBox1->count(), 3);
        for (int i = 0; i < q->ComboBox1->count(); ++i) {
            // Chosen as the user does: the list opened with a click, the choice taken with the keys.
            ClickInto(q->ComboBox1);
            KeyClick(q->ComboBox1, Qt::Key_Home);
            for (int k = 0; k < i; ++k) KeyClick(q->ComboBox1, Qt::Key_Down);
            EXPECT_EQ(q->ComboBox1->currentIndex(), i);
            const QStringList cut = CutTexts(q);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
        }
        ClickAt(q->OKButton, q->OKButton->rect().center());
    });
    ChooseTool(form->Importdajovzosboru1);
    Drain();
    EXPECT_TRUE(asked);
}
