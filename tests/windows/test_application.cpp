// No exception escapes an event handler: its text is shown in an error box and the program goes on.
// Windows take the desktop font when they are made, and only those that should.
#include <gtest/gtest.h>

#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "storage/gui/formfont.h"
#include "windows/qt_testapp.h"
#include "patients/ui/exportdataform.h"
#include "toolkit/prompt.h"
#include "workspace/windows/remedyform.h"

using namespace galv;
using namespace galvtest;

namespace {
class TThrowingObject : public QObject {
public:
    std::string message;
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            if (!message.empty()) throw std::runtime_error(message);
            return true;
        }
        return QObject::event(e);
    }
};
}  // namespace

TEST(Application, ExceptionInAHandlerBecomesAnErrorBoxAndTheProgramGoesOn) {
    App();
    TScriptedPrompt prompt;
    TPromptScope scope(&prompt);
    struct Case {
        const char* what;
        std::string message;
        QString shown;
    } cases[] = {
        {"UTF-8 text", "SQLite Error 14 - unable to open database file: c\xC3\xAD" "sla", QString::fromUtf8("SQLite Error 14 - unable to open database file: císla")},
        {"code page 1250 text", "Chyba \xE8" ". 5", QString::fromUtf8("Chyba č. 5")},
    };
    TThrowingObject target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.Clear();
        target.message = c.message;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        Drain();
        ASSERT_EQ(prompt.History().size(), 1u);
        EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
        EXPECT_EQ(prompt.History()[0].text, c.shown);
    }
    // The next event is delivered as usual.
    target.message.clear();
    const int before = target.handled;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    Drain();
    EXPECT_EQ(target.handled, before + 1);

    // Timers and queued calls go through the same place.
    prompt.Clear();
    bool after = false;
    QTimer::singleShot(0, [] { throw std::logic_error("Internal sort error"); });
    QMetaObject::invokeMethod(&target, [&] { after = true; }, Qt::QueuedConnection);
    Drain();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, "Internal sort error");
    EXPECT_TRUE(after);
}

TEST(FormFont, WindowsTakeTheDesktopFontOrTheDefaultGuiFont) {
    App();
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(19);
    big.setItalic(true);
    struct Case {
        const char* what;
        std::optional<QFont> desktop;
        QFont expected;
    } cases[] = {
        {"desktop font known", big, big},
        {"query fails", std::nullopt, QGuiApplication::font()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetIconTitleFontSource([&] { return c.desktop; });
        TRemedyForm remedies;
        EXPECT_EQ(remedies.font(), c.expected);
        QFont f(QStringLiteral("Courier"), 7);
        SetDesktopFont(f);
        EXPECT_EQ(f, c.expected);
    }
    // A window that does not ask keeps the font it was designed with.
    SetIconTitleFontSource([&] { return std::optional<QFont>(big); });
    TExportDataForm export_;
    EXPECT_NE(export_.font(), big);
    SetIconTitleFontSource({});
}
