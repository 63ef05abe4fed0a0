#include "toolkit/application.h"

#include <QStringDecoder>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "toolkit/dialogowner.h"
#include "toolkit/prompt.h"

namespace galv {

TGalvApplication::TGalvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGalvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        const TInputWindowScope input(receiver, event);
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
