#include <QCoreApplication>

#include "workspace/windows/application.h"
#include "workspace/windows/program.h"

int main(int argc, char** argv) {
    // The program takes nothing from its command line: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    galv::TGalvApplication app(qtArgc, qtArgv);
    app.setApplicationName(QStringLiteral("Galvorine"));
    try {
        galv::TProgram program(QCoreApplication::applicationDirPath());
        return program.Run();
    } catch (...) {
        galv::ShowCurrentException();
        return 1;
    }
}
