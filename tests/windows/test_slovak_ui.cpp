// Slovak throughout: with Qt's Slovak translations loaded as the program loads them, the message
// boxes carry Slovak titles and buttons, a file dialog's buttons read in Slovak, and the failures the
// platform would word in English (a weight that is no number, a file that cannot be written) come
// from the message table; dates follow Slovak rules where the system has no locale.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "ground/messages/messages.h"
#include "storage/util/errors.h"
#include "storage/util/xmltree.h"
#include "windows/mainform_fixture.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "toolkit/prompt.h"
#include "toolkit/translations.h"

using namespace galv;
using galvtest::MainFormTest;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

void LoadTranslations() {
    galvtest::App();
    static const QStringList installed = InstallSlovakTranslations(*QCoreApplication::instance());
    ASSERT_TRUE(installed.contains("qtbase_sk")) << "qt6-translations-l10n is missing";
}

// What a message box showed: its title and its buttons' texts.
struct TBoxSeen {
    QString title;
    QStringList buttons;
};

}  // namespace

TEST(SlovakUi, MessageBoxesHaveSlovakTitlesAndButtons) {
    LoadTranslations();
    struct Case {
        TPromptKind kind;
        TPromptButtons buttons;
        QMessageBox::StandardButton press;
        TPromptAnswer answer;
        QString title;
        QStringList texts;  // sorted
    } cases[] = {
        {TPromptKind::Error, TPromptButtons::Ok, QMessageBox::Ok, TPromptAnswer::Ok, u("Chyba"), {"OK"}},
        {TPromptKind::Information, TPromptButtons::Ok, QMessageBox::Ok, TPromptAnswer::Ok, u("Informácia"), {"OK"}},
        {TPromptKind::Warning, TPromptButtons::Ok, QMessageBox::Ok, TPromptAnswer::Ok, u("Upozornenie"), {"OK"}},
        {TPromptKind::Confirmation, TPromptButtons::YesNo, QMessageBox::No, TPromptAnswer::No, u("Potvrdenie"),
         {u("&Nie"), u("&Áno")}},
        {TPromptKind::Confirmation, TPromptButtons::YesNoCancel, QMessageBox::Cancel, TPromptAnswer::Cancel,
         u("Potvrdenie"), {u("&Nie"), u("Zrušiť"), u("&Áno")}},
        {TPromptKind::Confirmation, TPromptButtons::YesNoCancel, QMessageBox::Yes, TPromptAnswer::Yes,
         u("Potvrdenie"), {u("&Nie"), u("Zrušiť"), u("&Áno")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        auto seen = std::make_shared<TBoxSeen>();
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [seen, timer, press = c.press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen->title = box->windowTitle();
            for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
            box->button(press)->click();
            timer->deleteLater();
        });
        timer->start(10);
        TMessageBoxPrompt boxes;
        EXPECT_EQ(boxes.Ask(c.kind, u("Text"), c.buttons), c.answer);
        seen->buttons.sort();
        QStringList want = c.texts;
        want.sort();
        EXPECT_EQ(seen->title, c.title);
        EXPECT_EQ(seen->buttons, want);
    }
}

TEST(SlovakUi, FileDialogsReadInSlovak) {
    LoadTranslations();
    struct Case {
        QFileDialog::AcceptMode mode;
        QString accept;
    } cases[] = {{QFileDialog::AcceptSave, u("&Uložiť")}, {QFileDialog::AcceptOpen, u("&Otvoriť")}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // The dialog the program shows under a desktop without a native one.
        QFileDialog dialog(nullptr, QString(), dir.path(), u("Súbory Galvorine (*.gvc)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(c.mode);
        dialog.show();
        galvtest::Drain();
        auto* box = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QPushButton* accept = box->button(c.mode == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                             : QDialogButtonBox::Open);
        ASSERT_NE(accept, nullptr);
        EXPECT_EQ(accept->text(), c.accept);
        EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), u("Zrušiť"));
        dialog.close();
    }
    // The file list's type column.
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(dir.path())), u("Priečinok"));
    // The overwrite question's buttons are Qt's standard ones.
    QMessageBox question(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.button(QMessageBox::Yes)->text(), u("&Áno"));
    EXPECT_EQ(question.button(QMessageBox::No)->text(), u("&Nie"));
}

// Dates: a system without a locale (C) would give English month names; the program then writes them
// by Slovak rules, while a real system locale stays the user's.
TEST(SlovakUi, DatesWithoutASystemLocaleAreSlovak) {
    LoadTranslations();
    const QDate date(2025, 1, 15);
    if (QLocale::system().language() == QLocale::C) {
        EXPECT_EQ(QLocale().language(), QLocale::Slovak);
        EXPECT_EQ(QLocale().toString(date, QLocale::ShortFormat), u("15. 1. 2025"));
    } else {
        EXPECT_EQ(QLocale().toString(date, QLocale::ShortFormat), QLocale::system().toString(date, QLocale::ShortFormat));
    }
}

TEST(SlovakUi, FileFailuresAreNamedInSlovak) {
    galvtest::App();
    QTemporaryDir dir;
    const QString target = dir.filePath("missing/folder/case.gvc");
    TXMLTree tree;
    try {
        tree.SaveToFile(target);
        FAIL() << "written into a folder that does not exist";
    } catch (const EStreamError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), MsgFmt(MsgId::UiCannotCreateFile, {target}));
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(u("Súbor \"")));
    }
    EXPECT_FALSE(QFile::exists(target));
    try {
        tree.LoadFromFile(target);
        FAIL() << "read a file that does not exist";
    } catch (const EStreamError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u("Súbor \"%1\" nie je možné otvoriť.").arg(target));
    }
}

TEST_F(MainFormTest, WeightThatIsNoNumberIsRefusedInSlovak) {
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    prompt.Clear();
    TDesktopNode* custom = form->Desktops().AddCustomRubric();
    ASSERT_NE(custom, nullptr);
    TDesktopTreeModel* model = form->DesktopPanel->Model();
    const QModelIndex weight = model->IndexOf(custom, 1);
    EXPECT_FALSE(model->setData(weight, u("desať")));
    galvtest::Drain();  // told once the editor that sent it has closed
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt.History()[0].text, u("'desať' nie je platné celé číslo."));
    EXPECT_EQ(custom->Data.Weight, 10);
}
