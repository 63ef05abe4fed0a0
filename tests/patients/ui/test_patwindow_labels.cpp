// Every caption of the patient window, of the import's duplicate question, of the access-password
// dialog in each layout and of the small patient dialogs shows whole at the default font and size: a
// label, radio button or check box whose text, as the painter draws it, reaches past the room the
// control gives it or under another control, and a drop-down whose current choice is wider than its
// field, fail.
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
#include "patients/ui/edittypeform.h"
#include "patients/ui/exportdataform.h"
#include "patients/ui/loginform.h"
#include "patients/ui/patient_exchange_wiring.h"
#include "patients/ui/patwindow_fixture.h"
#include "patients/ui/saveobjectform.h"
#include "patients/ui/saverepform.h"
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

// The band a text of `width` ink pixels takes in `area` (w's coordinates) under an alignment.
QRect TextBand(const QWidget* w, const QRect& area, int width, Qt::Alignment align) {
    const int h = std::min(area.height(), QFontMetrics(w->font()).height());
    const int x = align & Qt::AlignRight     ? area.right() + 1 - width
                  : align & Qt::AlignHCenter ? area.left() + (area.width() - width) / 2
                                             : area.left();
    const int y = align & Qt::AlignTop      ? area.top()
                  : align & Qt::AlignBottom ? area.bottom() + 1 - h
                                            : area.top() + (area.height() - h) / 2;
    return QRect(x, y, width, h);
}

// The control beside w that covers part of w's text (band, in w's coordinates), empty when none does:
// a sibling placed over the text hides what it covers, as though the text were cut there. A sibling
// that holds the whole of w is a panel behind it.
QString CoveredBy(const QWidget* w, const QRect& band) {
    const QWidget* parent = w->parentWidget();
    if (!parent) return {};
    const QRect text = band.translated(w->pos());
    for (const QWidget* s : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (s == w || !s->isVisible() || s->isWindow() || s->geometry().contains(w->geometry())) continue;
        if (!s->geometry().intersects(text)) continue;
        return s->objectName().isEmpty() ? QString::fromLatin1(s->metaObject()->className()) : s->objectName();
    }
    return {};
}

// The controls under root that show a text they cannot show whole, by name and text: the text reaches
// past the room the control gives it, or another control stands over it.
QStringList CutTexts(QWidget* root) {
    QStringList cut;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString text;
        int room = 0;
        QRect area;  // where the text starts and which height it takes, in w's coordinates
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
            if (text.isEmpty()) continue;
            if (l->wordWrap()) {
                const QRect r = l->contentsRect();
                if (l->heightForWidth(r.width()) > r.height()) {
                    cut << w->objectName() + QStringLiteral(": ") + text;
                    continue;
                }
                const QString over = CoveredBy(w, QRect(r.topLeft(), QSize(r.width(), l->heightForWidth(r.width()))));
                if (!over.isEmpty()) cut << QStringLiteral("%1: %2 (under %3)").arg(w->objectName(), text, over);
                continue;
            }
            // A label paints its text clipped to its contents.
            const int m = l->margin();
            area = l->contentsRect().adjusted(m + std::max(0, l->indent()), m, -m, -m);
            room = area.width();
            align = l->alignment();
        } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            text = b->text();
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = text;
            o.rect = b->rect();
            const bool radio = qobject_cast<QRadioButton*>(w);
            area = b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &o, b);
            room = area.width();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable()) continue;  // an editable field scrolls its text
            text = c->currentText();
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.currentText = text;
            o.rect = c->rect();
            area = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            room = area.width();
            text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        } else {
            continue;
        }
        if (text.isEmpty()) continue;
        const int needed = InkExtent(w, text);
        if (needed > room) {
            cut << QStringLiteral("%1: %2 (%3 of %4 pixels)").arg(w->objectName(), text).arg(needed).arg(room);
            continue;
        }
        const QString over = CoveredBy(w, TextBand(w, area, needed, align));
        if (!over.isEmpty()) cut << QStringLiteral("%1: %2 (under %3)").arg(w->objectName(), text, over);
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

// The access-password dialog as the user meets it: the log-in layout at the entry to a protected file,
// the new-password layout that "Zmeniť heslo" switches to, the new-password layout at the entry to a
// file without a password, and the plain prompt for an exchange file's password.
TEST_F(PatWindowTest, TheAccessPasswordDialogShowsEveryCaptionWholeInEachLayout) {
    Make();
    QString stored;
    ASSERT_TRUE(form->PatData().GetPassword(stored) && !stored.isEmpty()) << "the demo file is protected";
    QStringList measured;
    const auto measure = [&](TGalvLoginForm* d, const char* name) {
        SCOPED_TRACE(name);
        measured << QString::fromUtf8(name);
        const QStringList cut = CutTexts(d);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
    };
    TModalWatch watch([&](QWidget* m) {
        auto* d = qobject_cast<TGalvLoginForm*>(m);
        if (!d) {
            ADD_FAILURE() << "an unexpected window: " << m->objectName().toStdString();
            m->close();
            return;
        }
        switch (d->Layout()) {
            case TLoginLayout::LogIn:
                measure(d, "log-in");
                // The change asks for the password in use first.
                ClickInto(d->Heslo1Edit);
                TypeKeys(d->Heslo1Edit, stored);
                Press(d->ZmenitHesloButton);
                ASSERT_EQ(d->Layout(), TLoginLayout::NewPassword);
                measure(d, "new password after Zmeniť heslo");
                Press(d->ZmenitHesloButton);  // Zrušiť now
                break;
            case TLoginLayout::NewPassword:
                measure(d, "new password, none stored");
                d->close();
                break;
            case TLoginLayout::ImportPrompt:
                measure(d, "import prompt");
                d->close();
                break;
        }
    });
    EXPECT_FALSE(form->ShowFromMainWindow());
    form->PatData().Exec(QStringLiteral("DELETE FROM DATAPASSWORD"));
    EXPECT_FALSE(form->ShowFromMainWindow());
    EXPECT_EQ(Messages(), QStringList{Msg(MsgId::PmNoPasswordYet)});
    QString password;
    EXPECT_FALSE(AskImportPassword(form.get(), password));
    EXPECT_EQ(measured, (QStringList{"log-in", "new password after Zmeniť heslo", "new password, none stored",
                                     "import prompt"}));
}

// The small dialogs of the patient window, opened from it as the user does: the list editor of the
// remedy types and of the remedy names, the repertorization question of a new diagnosis and the
// object dialog of a new object.
TEST_F(PatWindowTest, TheSmallPatientDialogsShowEveryCaptionWhole) {
    Shown();
    ClickPerson(QString::fromUtf8("Kováčová"));
    TDiagnosisPage& d = form->Diagnoses();
    TTreatmentPage& t = form->Treatments();
    d.RunRepertorizationQuestion = nullptr;  // shown modally, as in the program
    const QString file = Path("nalez.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nález");
    }
    d.SaveObjectForm().AskOpenFileName = [file](const QString&, const QString&) { return file; };
    QStringList measured;
    TModalWatch watch([&](QWidget* m) {
        const QString name = QString::fromLatin1(m->metaObject()->className()).section(QStringLiteral("::"), -1);
        SCOPED_TRACE(name.toStdString());
        if (auto* e = qobject_cast<TEditTypeForm*>(m)) measured << name + (e->NameMode ? " names" : " types");
        else measured << name;
        const QStringList cut = CutTexts(m);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
        m->close();
    });
    Press(form->Patients().DiagnosisButton);
    ASSERT_EQ(form->ActiveTab(), DiagnosisTab);
    Press(d.NewStateButton);  // the repertorization question
    Press(d.AddObjectButton);
    Press(d.CancelStateButton);
    Press(d.TreatmentButton);
    ASSERT_EQ(form->ActiveTab(), TreatmentTab);
    Press(t.NewTreatment);
    Press(t.AddTreatmentTypeButton);
    Press(t.AddRemedyName);
    Press(t.CancelTreatment);
    EXPECT_EQ(measured, (QStringList{"TSaveRepertorizationForm", "TSaveObjectForm", "TEditTypeForm types",
                                     "TEditTypeForm names"}));
}
