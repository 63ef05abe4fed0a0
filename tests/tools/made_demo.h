#pragma once
// A demo program folder made by galvtool make-demo once per test suite, for commands that only read it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tool_run.h"

namespace galvtest {

class MadeDemoSuite : public ::testing::Test {
protected:
    static inline QTemporaryDir* demo = nullptr;
    static void SetUpTestSuite() {
        demo = new QTemporaryDir;
        const auto r = galvtool({"make-demo", demo->path()});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    static QString Path(const char* rel = "") { return demo->path() + "/" + rel; }
};

}  // namespace galvtest
