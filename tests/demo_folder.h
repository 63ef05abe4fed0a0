#pragma once
// The demo program folder for tests: built once per test program (the same bytes every time) and
// copied into each test's own folder, so that tests never share or change each other's files.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "workspace/repertory/repdb_demo.h"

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

}  // namespace galvtest
