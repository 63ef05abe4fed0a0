// galvtool: maintenance and test tool. Builds demo and benchmark data, rebuilds indexes and gives the
// command line access to the core that tests and benchmarks need.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include <QCoreApplication>

#include "galvtool/command.h"

namespace galvtool {
// The vector is built on the first call, so a command registered during the static initialisation
// of another source file finds it ready, whatever order those files are initialised in.
std::vector<Command>& registry() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace galvtool

namespace {

void printHelp() {
    // Sorts a copy, so the registry itself keeps its order of registration.
    auto cmds = galvtool::registry();
    std::sort(cmds.begin(), cmds.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::cout << "usage: galvtool COMMAND [ARGS...]\n\nCommands:\n";
    for (const auto& c : cmds) {
        std::cout << "  " << c.name << (c.usage.empty() ? "" : " " + c.usage) << "\n      " << c.help << "\n";
    }
    std::cout << "  --help\n      this text\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::unique_ptr<QCoreApplication> app;
    // The first maker to return an application wins and the later ones are not called. If none
    // does, a plain QCoreApplication is made.
    for (auto make : galvtool::applicationMakers())
        if (!app) app.reset(make(argc, argv, args));
    if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp();
        // No arguments at all counts as a usage error, status 2; a request for help ends with 0.
        return args.empty() ? 2 : 0;
    }
    // The longest registered name that the arguments start with ("archive add" before "archive").
    const galvtool::Command* best = nullptr;
    size_t bestWords = 0;
    for (const auto& c : galvtool::registry()) {
        std::vector<std::string> words;
        size_t start = 0;
        // For "archive add" the first pass takes "archive" and sets start to 8, the second takes
        // "add" and sets it to 12, past the size of 11, which ends the loop.
        while (start <= c.name.size()) {
            size_t sp = c.name.find(' ', start);
            if (sp == std::string::npos) sp = c.name.size();
            words.push_back(c.name.substr(start, sp - start));
            start = sp + 1;
        }
        // The size test must come before std::equal, which reads words.size() elements of args. A
        // name with no more words than the best so far is skipped, so of equals the first
        // registered stays.
        if (words.size() > args.size() || words.size() <= bestWords) continue;
        if (std::equal(words.begin(), words.end(), args.begin())) {
            best = &c;
            bestWords = words.size();
        }
    }
    if (!best) {
        std::cerr << "galvtool: unknown command '" << args[0] << "' (see galvtool --help)\n";
        return 2;
    }
    galvtool::Args rest(args.begin() + static_cast<long>(bestWords), args.end());
    try {
        // The status tells the failures apart: 2 for a UsageError, 1 for another std::exception,
        // such as the one std::stoi throws on a word that is no number.
        return best->run(rest);
    } catch (const galvtool::UsageError& e) {
        if (!e.message.empty()) std::cerr << "galvtool " << best->name << ": " << e.message << "\n";
        std::cerr << "usage: galvtool " << best->name << " " << best->usage << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "galvtool " << best->name << ": " << e.what() << "\n";
        return 1;
    }
}
