#pragma once
// A demo program folder of its own with the demo structures, and its catalogue opened.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "demo_folder.h"
#include "storage/db/sqlitedb.h"
#include "workspace/structures/demo_structures.h"

namespace galvtest {

class DemoStructuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CopyDemoTo(dir.path());
        galv::WriteDemoStructures(dir.path());
        editors.DatabaseName = (dir.path() + "/editors.db3").toStdString();
        editors.Open();
    }
    QTemporaryDir dir;
    galv::TDISQLite3Database editors;
};

}  // namespace galvtest
