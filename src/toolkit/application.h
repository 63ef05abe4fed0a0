#pragma once
// The application object. Its additions: no exception escapes an event handler (the text of the
// exception is shown in an error box and the program goes on with the next event), and a modal window
// stands in front of every other window of the program while it is shown.
#include <QApplication>
#include <exception>

namespace galv {

class TGalvApplication : public QApplication {
    Q_OBJECT
public:
    TGalvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The text shown for an exception: what() read as UTF-8 (code page 1250 when it is not valid UTF-8).
QString ExceptionText(const std::exception& e);
// Shows the exception being handled in an error box; call only from inside a catch block.
void ShowCurrentException();

// Runs the work of a command or event handler; a failure is shown and the program goes on.
template <typename F>
void Guarded(F&& f) {
    try {
        f();
    } catch (...) {
        ShowCurrentException();
    }
}

}  // namespace galv
