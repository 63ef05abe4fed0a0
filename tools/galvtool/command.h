#pragma once
// galvtool's subcommands. Each source file of this folder registers its commands with a static
// GALV_COMMAND(...) object, so adding a command touches no shared file.
#include <functional>
#include <string>
#include <vector>

class QCoreApplication;

namespace galvtool {

using Args = std::vector<std::string>;
// Returns the process exit code. Throwing a std::exception prints its text and exits with 1.
using Handler = std::function<int(const Args& args)>;

struct Command {
    std::string name;   // e.g. "sql" or "archive add"
    std::string usage;  // the argument synopsis shown by --help
    std::string help;   // one line
    Handler run;
};

std::vector<Command>& registry();

struct Registrar {
    explicit Registrar(Command c) { registry().push_back(std::move(c)); }
};

// A command that paints (PDF output) or runs windows needs a GUI application object: its group adds a
// maker here that returns one for the arguments it will be run with, or null; the first that returns
// one wins, else the plain core application is made.
using ApplicationMaker = QCoreApplication* (*)(int& argc, char** argv, const Args& args);
inline std::vector<ApplicationMaker>& applicationMakers() {
    static std::vector<ApplicationMaker> makers;
    return makers;
}

// Thrown for wrong arguments: prints the command's usage and exits with 2.
struct UsageError {
    std::string message;
};

}  // namespace galvtool

#define GALV_CONCAT2(a, b) a##b
#define GALV_CONCAT(a, b) GALV_CONCAT2(a, b)
#define GALV_COMMAND(...) static galvtool::Registrar GALV_CONCAT(galvCommand_, __LINE__){galvtool::Command{__VA_ARGS__}}
