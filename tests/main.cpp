// The main of every test program. A program holds the tests of one folder; ctest runs each file's
// tests in a process of their own (--galv_file=test_name), so a file keeps the process to itself
// (its application object, prompts, environment) as it did when it was a program of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace {

// "…/tests/windows/test_mainform.cpp" -> "test_mainform"
std::string FileStem(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const size_t dot = path.rfind('.');
    if (dot != std::string_view::npos) path = path.substr(0, dot);
    return std::string(path);
}

// Each ctest entry runs the tests written in one test_*.cpp, selected by name: a test written
// elsewhere would run nowhere, a name given in two files in both files' processes. (A suite may span
// files, as the shared window fixtures do; gtest itself refuses a suite whose tests use different
// fixture classes.)
bool EveryTestRunsOnce() {
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    std::map<std::string, std::string> fileOf;
    bool ok = true;
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string name = std::string(info.test_suite_name()) + '.' + info.name();
            const std::string_view path = info.file();
            if (FileStem(path).rfind("test_", 0) != 0 || !path.ends_with(".cpp")) {
                std::fprintf(stderr, "Test %s is written in %s: no ctest entry runs it\n", name.c_str(), info.file());
                ok = false;
            }
            const auto [at, added] = fileOf.emplace(name, FileStem(info.file()));
            if (!added) {
                std::fprintf(stderr, "Test %s is defined twice: in %s and in %s\n", name.c_str(), at->second.c_str(),
                             FileStem(info.file()).c_str());
                ok = false;
            }
        }
    }
    return ok;
}

// The filter that selects every test defined in the file, empty when it defines none.
std::string FilterOfFile(const std::string& stem) {
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    std::string filter;
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            if (FileStem(info.file()) != stem) continue;
            if (!filter.empty()) filter += ':';
            filter += std::string(info.test_suite_name()) + '.' + info.name();
        }
    }
    return filter;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string file;
    for (int i = 1; i < argc; ++i) {
        constexpr std::string_view kFileFlag = "--galv_file=";
        if (std::string_view(argv[i]).substr(0, kFileFlag.size()) == kFileFlag) {
            file = FileStem(argv[i] + kFileFlag.size());
        } else {
            std::fprintf(stderr, "Unknown argument: %s\n", argv[i]);
            return 2;
        }
    }
    if (!EveryTestRunsOnce()) return 1;
    if (!file.empty()) {
        const std::string filter = FilterOfFile(file);
        if (filter.empty()) {
            std::fprintf(stderr, "No test is defined in %s\n", file.c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
