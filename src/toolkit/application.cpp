#include "toolkit/application.h"

#include <QStringDecoder>
#include <QWidget>
#include <QWindow>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "toolkit/dialogowner.h"
#include "toolkit/prompt.h"

namespace galv {

namespace {
// Set on a modal window while it stays on top only for being modal.
const char* const kOnTopWhileModal = "galvOnTopWhileModal";

bool mayStandInFront(const QWidget* w) {
    switch (w->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            return true;
    }
}

// A modal window blocks every other window of the program, so it must not open under one of them: the
// windows that stay on top (the families, the browser, the patient window) or the splash would cover it
// whoever its owner is, and the user would answer a question unseen or face a program that seems frozen.
// While shown it stays on top too, and as the newest of those it stands in front of them; the flag goes
// on the native window only (changing the widget's flags makes the native window anew and moves it), and
// before the window is mapped (Qt delivers Show first). On Hide only what was added here is taken back:
// some dialogs stay on top of their own, and a dialog may be shown again later without being modal.
void keepModalInFront(QObject* receiver, const QEvent* event) {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return;
    if (!receiver->isWidgetType()) return;
    auto* w = static_cast<QWidget*>(receiver);
    if (!w->isWindow()) return;
    QWindow* handle = w->windowHandle();
    if (event->type() == QEvent::Show) {
        if (!handle || !w->isModal() || !mayStandInFront(w) || handle->flags().testFlag(Qt::WindowStaysOnTopHint))
            return;
        handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
        w->setProperty(kOnTopWhileModal, true);
    } else if (w->property(kOnTopWhileModal).toBool()) {
        w->setProperty(kOnTopWhileModal, QVariant());
        if (handle) handle->setFlags(handle->flags() & ~Qt::WindowStaysOnTopHint);
    }
}
}  // namespace

TGalvApplication::TGalvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGalvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        const TInputWindowScope input(receiver, event);
        if (receiver && event) keepModalInFront(receiver, event);
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}

QString ExceptionText(const std::exception& e) {
    const char* what = e.what();
    QByteArrayView bytes(what ? what : "");
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return cp1250::toUnicode(std::string_view(bytes.data(), bytes.size()));
}

void ShowCurrentException() {
    QString text;
    try {
        throw;
    } catch (const std::exception& e) {
        text = ExceptionText(e);
    } catch (...) {
        text = Msg(MsgId::UiUnknownError);
    }
    // A failing error box must not take the program down with it.
    try {
        Prompt().Error(text);
    } catch (...) {
    }
}

}  // namespace galv
