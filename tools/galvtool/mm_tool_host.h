#pragma once
// The browser's side of a materia medica search as galvtool plays it: the results file is the one named
// on the command line, and errors go to stderr.
#include <QString>
#include <iostream>

#include "materia_medica/engine/mmsearch.h"

namespace galvtool {

struct TToolFileHost : galv::mm::TMMSearchHost {
    QString fileName;
    bool SaveResultsFileName(QString& n) override {
        n = fileName;
        return true;
    }
    bool OpenResultsFileName(QString& n) override {
        n = fileName;
        return true;
    }
    void ShowError(const QString& text) override { std::cerr << text.toStdString() << '\n'; }
};

}  // namespace galvtool
