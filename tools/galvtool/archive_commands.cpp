// galvtool archive add|list|extract: the block-sorting archive (.pmc) from the command line.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <iostream>

#include "galvtool/command.h"
#include "storage/archive/resource.h"
#include "storage/base/codepage.h"

namespace {

// Three commands work on a .pmc archive. Adding and extracting go through TArchiveManager in a
// fixed order: set the prompts, open, run the whole batch, close, then report. Listing reads the
// central directory directly through TArchiveFile and needs no prompts. Listing and extracting
// stop with an error when the archive does not exist, while adding may create it. Adding and
// extracting return 0 only when the number of files done equals the number asked for, and 1
// otherwise.
QString Arg(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

// Messages go to stderr; no question is asked on the command line.
void UseConsolePrompts(galv::TArchiveManager& m, galv::TPromptAnswer answer) {
    // The answer is captured by value because the callback is used after this function has
    // returned. The question and its answer are both printed, so the output shows what was
    // decided.
    m.Prompts.Ask = [answer](const QString& text, const QString&, bool) {
        std::cerr << text.toStdString() << (answer == galv::TPromptAnswer::Yes ? " -> yes" : " -> no") << "\n";
        return answer;
    };
    m.Prompts.ShowMessage = [](const QString& text, const QString&) {
        // The text is copied because replace changes its object. Carriage returns become line
        // feeds so that a terminal shows separate lines.
        std::cerr << QString(text).replace('\r', '\n').toStdString() << "\n";
    };
}

GALV_COMMAND("archive add", "ARCHIVE FILE...",
             "add files to an archive (created when missing); a name already in the archive is added again",
             [](const galvtool::Args& a) -> int {
                 if (a.size() < 2) throw galvtool::UsageError{"expected an archive and at least one file"};
                 galv::TArchiveManager m;
                 UseConsolePrompts(m, galv::TPromptAnswer::Yes);
                 m.OpenArchive(Arg(a[0]), false);
                 QStringList files;
                 for (size_t i = 1; i < a.size(); ++i) files << Arg(a[i]);
                 const int added = m.AddList(files);
                 // Closing comes before the report, so an error thrown while closing leaves no
                 // success line behind.
                 m.CloseArchive();
                 std::cout << added << " of " << files.size() << " file(s) added to "
                           << galv::TArchiveManager::ArchiveFileName(Arg(a[0])).toStdString() << "\n";
                 return added == files.size() ? 0 : 1;
             });

GALV_COMMAND("archive list", "ARCHIVE", "list the members of an archive: size, coded size, blocks, time, stored name",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 1) throw galvtool::UsageError{"expected one archive"};
                 // The name is mapped before the check, so the file tested is the same one that is
                 // opened.
                 const QString name = galv::TArchiveManager::ArchiveFileName(Arg(a[0]));
                 if (!QFileInfo::exists(name)) throw std::runtime_error("no such archive: " + name.toStdString());
                 galv::TArchiveFile archive(name);
                 for (const auto& h : archive.CentralDir().Headers) {
                     // The upper 16 bits hold the date and the lower 16 the time, in DOS format:
                     // years count from 1980 and seconds are stored halved. A time of 0x6DAF
                     // splits into 13, 45 and 15 and prints as 13:45:30.
                     const uint32_t d = h.DosDateTime >> 16, t = h.DosDateTime & 0xFFFF;
                     std::printf("%10u %10u %4u  %04u-%02u-%02u %02u:%02u:%02u  %s\n", h.UncompressedSize,
                                 h.CompressedSize, h.BlockCount, (d >> 9) + 1980, (d >> 5) & 15, d & 31, t >> 11,
                                 (t >> 5) & 63, (t & 31) * 2, galv::cp1250::toUnicode(h.StoredName).toStdString().c_str());
                 }
                 std::printf("%zu member(s)\n", archive.CentralDir().Headers.size());
                 return 0;
             });

GALV_COMMAND("archive extract", "ARCHIVE DIR",
             "extract every member into DIR (created when missing); existing files are not overwritten",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected an archive and a folder"};
                 const QString name = galv::TArchiveManager::ArchiveFileName(Arg(a[0]));
                 if (!QFileInfo::exists(name)) throw std::runtime_error("no such archive: " + name.toStdString());
                 const QString dest = Arg(a[1]);
                 // mkpath also makes missing parent folders and returns true when the folder
                 // already exists.
                 if (!QDir().mkpath(dest)) throw std::runtime_error("cannot create " + dest.toStdString());
                 galv::TArchiveManager m;
                 // Answering No to each question is what leaves existing files as they are.
                 UseConsolePrompts(m, galv::TPromptAnswer::No);
                 m.OpenArchive(name, false);
                 m.DestinationFolder = dest;
                 // Members are chosen by their position in the central directory, 0 to size - 1.
                 // An empty archive gives an empty list, reports 0 of 0 and returns 0.
                 std::vector<int> all(m.CentralDir().Headers.size());
                 for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
                 const auto totals = m.ExtractList(all);
                 m.CloseArchive();
                 std::cout << totals.Files << " of " << all.size() << " member(s) extracted, " << totals.Bytes
                           << " bytes\n";
                 return totals.Files == static_cast<int>(all.size()) ? 0 : 1;
             });

}  // namespace
