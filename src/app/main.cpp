#include <QCoreApplication>

#include "toolkit/application.h"
#include "toolkit/icons.h"
#include "app/program.h"
#include "toolkit/translations.h"

int main(int argc, char** argv) {
    // The program takes nothing from its command line: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    galv::TGalvApplication app(qtArgc, qtArgv);
    app.setApplicationName(QStringLiteral("Galvorine"));
    // Before the first window: Qt's own dialogs and buttons in Slovak, the program's icon on every window.
    galv::InstallSlovakTranslations(app);
    galv::TIcons::InstallApplicationIcon(app);
    try {
        galv::TProgram program(QCoreApplication::applicationDirPath());
        return program.Run();
    } catch (...) {
        galv::ShowCurrentException();
        return 1;
    }
}
