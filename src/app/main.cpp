#include <QCoreApplication>

#include "workspace/windows/application.h"
#include "workspace/windows/program.h"

int main(int argc, char** argv) {
    galv::TGalvApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Galvorine"));
    galv::TProgram program(QCoreApplication::applicationDirPath());
    return program.Run();
}
