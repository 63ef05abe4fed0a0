// galvtool make-demo DIR: a complete program folder with demo data.
#include <iostream>

#include <QString>

#include "galvtool/command.h"
#include "patients/demo/patdemo.h"
#include "materia_medica/demo/mmdemo.h"
#include "workspace/core/demo_case.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/structures/demo_structures.h"

namespace {

// Builds the whole demo folder in one run: MakeDemoProgramFolder lays the base, the packs, browser
// settings, demo case, structures and patient file then go into the same DIR, and the counts go to
// stdout. The base step comes first because the later ones add to the folder it made, and only its
// summary feeds the printed totals.
GALV_COMMAND("make-demo", "DIR",
             "write a complete program folder with demo data (databases, repertories 1000 and 1001, their index "
             "files, synonyms, help, galv.cfg, the structure catalogue with its structures) into DIR; the same command always writes the same bytes",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 1) throw galvtool::UsageError{"expected one folder"};
                 galv::TDemoOptions options;
                 // std::endl flushes after each message, so progress shows while a long step is
                 // still running.
                 options.Progress = [](const QString& s) { std::cout << s.toStdString() << std::endl; };
                 galv::TDemoSummary s = galv::MakeDemoProgramFolder(QString::fromLocal8Bit(a[0].c_str()), options);
                 galv::mm::AddDemoPacks(QString::fromLocal8Bit(a[0].c_str()));
                 galv::mm::AddDemoBrowserSettings(QString::fromLocal8Bit(a[0].c_str()));
                 galv::WriteDemoCase(QString::fromLocal8Bit(a[0].c_str()));
                 galv::WriteDemoStructures(QString::fromLocal8Bit(a[0].c_str()));
                 std::cout << "remedies: " << s.RemedyCount << ", repertory 1000: " << s.Rubrics1000 << " rubrics ("
                           << s.Phrases1000 << " phrases, " << s.RemedyRows1000 << " remedy entries), repertory 1001: "
                           << s.Rubrics1001 << " rubrics\n";
                 // The patient file is made as the last step, and its own summary is printed below
                 // the counts.
                 galv::MakeDemoPatientFile(QString::fromLocal8Bit(a[0].c_str())).Print(std::cout);
                 return 0;
             });

}  // namespace
