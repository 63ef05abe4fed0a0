#pragma once
// The demo program folder for tests: built once per test program (the same bytes every time) and
// copied into each test's own folder, so that tests never share or change each other's files.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "materia_medica/demo/mmdemo.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repertory_open.h"

namespace galvtest {

inline void CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = to + f.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(f, target)) << f.toStdString();
    }
}

// The folder made by galv::MakeDemoProgramFolder, left for the end of the program.
inline QString DemoTemplate() {
    static QTemporaryDir* demo = [] {
        auto* d = new QTemporaryDir;
        galv::MakeDemoProgramFolder(d->path());
        return d;
    }();
    return demo->path();
}

// A fresh copy of the demo program folder in dir.
inline void CopyDemoTo(const QString& dir) { CopyTree(DemoTemplate(), dir); }

// The demo program folder with the demo's materia medica packs beside it, as the program is installed
// (its browser opens the main pack when the main window is made). For tests that run the program;
// they link the materia medica demo.
inline QString DemoTemplateWithPacks() {
    static QTemporaryDir* demo = [] {
        auto* d = new QTemporaryDir;
        CopyTree(DemoTemplate(), d->path());
        galv::mm::AddDemoPacks(d->path());
        return d;
    }();
    return demo->path();
}
inline void CopyDemoWithPacksTo(const QString& dir) { CopyTree(DemoTemplateWithPacks(), dir); }

// The workspace of a program folder as the program sets it up at start, with repertory repId open
// (compensation coefficients computed as the program does). False when the repertory did not open.
inline bool OpenWorkspaceAt(galv::TWorkspace& ws, const QString& dir, int repId = 1000) {
    return galv::OpenProgramFolder(ws, dir, repId).Opened;
}

}  // namespace galvtest
