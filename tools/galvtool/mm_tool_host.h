#pragma once
// The browser's side of a materia medica search as galvtool plays it: the results file is the one named
// on the command line, and errors go to stderr; user packs are the ones named by --pack.
#include <QFileInfo>
#include <QString>
#include <iostream>
#include <memory>
#include <string>

#include "materia_medica/engine/mmsearch.h"

namespace galvtool {

// The user pack of a --pack PATH: a descriptor file or a pack folder. Throws EMMPackError.
inline std::unique_ptr<galv::mm::TDatabase> OpenUserPack(const std::string& path, int packIndex,
                                                         galv::mm::TMMSearchOptions& options) {
    const QFileInfo fi(QString::fromLocal8Bit(path.c_str()));
    using galv::mm::TDatabase;
    if (fi.isFile()) return std::make_unique<TDatabase>(true, fi.absoluteFilePath(), packIndex, QString(), &options);
    return std::make_unique<TDatabase>(true, QString(), packIndex, fi.absoluteFilePath() + "/", &options);
}

struct TToolFileHost : galv::mm::TMMSearchHost {
    QString fileName;
    std::string searchText;  // what the browser's query box would get from a result file
    void SetSearchText(const std::string& text) override { searchText = text; }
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
