// A question asked in the middle of long work (an import's choice, a save question) waits for the user
// under the normal cursor, not the hourglass; the hourglass comes back with the answer. Where no work
// is going on, no cursor is forced.
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <optional>

#include "modal_watch.h"
#include "toolkit/prompt.h"
#include "toolkit/waitcursor.h"
#include "windows/qt_testapp.h"

using namespace galv;
using namespace galvtest;

TEST(QuestionCursor, AQuestionDuringLongWorkWaitsUnderTheNormalCursor) {
    App();
    TMessageBoxPrompt boxes;
    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    const QStringList choices = {QStringLiteral("prvá"), QStringLiteral("druhá")};
    const Case cases[] = {
        {"a question", [&] { boxes.Ask(TPromptKind::Confirmation, QStringLiteral("Pokračovať?"), TPromptButtons::YesNo); }},
        {"a message", [&] { boxes.Ask(TPromptKind::Error, QStringLiteral("Chyba"), TPromptButtons::Ok); }},
        {"a choice", [&] { boxes.AskChoice(QStringLiteral("Otázka"), QStringLiteral("Vyberte"), choices); }},
        {"a choice for all",
         [&] {
             bool all = false;
             boxes.AskChoiceAll(QStringLiteral("Otázka"), QStringLiteral("Vyberte"), choices, all);
         }},
    };
    for (const bool busy : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (busy ? ", under the hourglass" : ", idle"));
            std::optional<TWaitCursor> work;
            if (busy) work.emplace();
            bool asked = false;
            std::optional<Qt::CursorShape> during;
            {
                // The cursor looked at while the question is up; then the question closed.
                const TModalWatch watch([&](QWidget* m) {
                    auto* dialog = qobject_cast<QDialog*>(m);
                    if (!dialog) return CloseUnexpectedModal(m);
                    asked = true;
                    if (const QCursor* shown = QGuiApplication::overrideCursor()) during = shown->shape();
                    dialog->reject();
                });
                c.ask();
            }
            ASSERT_TRUE(asked);
            if (busy) {
                EXPECT_EQ(during, std::optional<Qt::CursorShape>(Qt::ArrowCursor)) << "the normal cursor over the question";
                ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
                EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor) << "the hourglass comes back";
            } else {
                EXPECT_FALSE(during.has_value());
                EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            }
        }
    }
}
