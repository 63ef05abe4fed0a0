// galvtool patients view: opens an object of a patient file (or a file) in the object viewer,
// offscreen, and prints what the viewer shows.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <iostream>

#include "ground/messages/prompt.h"
#include "galvtool/command.h"
#include "galvtool/stderr_prompt.h"
#include "patients/core/patdata.h"
#include "patients/reports/patreports.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/patreportprinter.h"
#include "toolkit/shell.h"

namespace {

using galv::TPatData;

// Sees the whole command line, so the two command words are a[0] and a[1]; the handlers below get
// the arguments after those words, with the database first. A command that builds widgets must be
// named here, or it gets no QApplication from this maker.
bool IsGuiCommand(const galvtool::Args& a) {
    return a.size() >= 2 && a[0] == "patients" && (a[1] == "view" || a[1] == "report" || a[1] == "window");
}

// Returns null for other commands, so they run without a QApplication from here. The platform has
// to be in the environment before the constructor runs, because Qt picks its platform plugin
// there; a value the user has already set is kept. QApplication holds on to argc by reference, so
// argc must outlive it.
QCoreApplication* MakeApplication(int& argc, char** argv, const galvtool::Args& a) {
    if (!IsGuiCommand(a)) return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
}
// The comma expression registers the maker during static initialisation and yields true; the
// constant exists only to give that call a place to run.
const bool kMakerAdded = (galvtool::applicationMakers().push_back(&MakeApplication), true);

using galvtool::TStderrPrompt;

// RunView both prints this word and branches on it: "video" and "case" take the path that needs no
// viewer window. The default also covers Other, which RunView starts from, so an object id without
// a row comes out as "other".
const char* KindName(int format) {
    using namespace galv::patformat;
    switch (format) {
        case Text:
        case Rtf: return "text";
        case Bitmap:
        case Jpeg:
        case Gif: return "picture";
        case Wave:
        case Mp3:
        case Aiff:
        case Ogg: return "sound";
        case Video: return "video";
        case Case: return "case";
        default: return "other";
    }
}

int RunView(const galvtool::Args& a) {
    if (a.size() < 3) throw galvtool::UsageError{"expected DB (--object ID | --file PATH) [--png OUT]"};
    int id = -1;
    QString file, png;
    // Options are read in pairs after the database: with DB --object 5 --png a.png, i is 1 and
    // then 3. The bound i + 1 keeps the value inside the list.
    for (size_t i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--object") id = std::stoi(a[i + 1]);
        else if (a[i] == "--file") file = QString::fromLocal8Bit(a[i + 1].c_str());
        else if (a[i] == "--png") png = QString::fromLocal8Bit(a[i + 1].c_str());
        else throw galvtool::UsageError{"unknown option " + a[i]};
    }
    // Exactly one source must be given. With --object 5 alone the test is false == true and
    // passes; with both it is false == false, with neither true == true, and both of those throw.
    if ((id < 0) == file.isEmpty()) throw galvtool::UsageError{"expected --object ID or --file PATH"};
    TStderrPrompt prompt;
    galv::TPromptScope scope(&prompt);
    // The shell keeps the URLs it is asked to open, and a video's path is read back from that list
    // further down. It is a local object behind a global pointer, so the pointer has to be cleared
    // before it goes out of scope.
    galv::TRecordingShell shell;
    galv::SetShell(&shell);
    TPatData data;
    const QString db = QString::fromLocal8Bit(a[0].c_str());
    data.SetAppFolder(QFileInfo(db).absolutePath());
    data.Open(db);

    // Stays Other when the query finds no row, since the callback then never runs. For --file the
    // format comes from the file name alone.
    int format = galv::patformat::Other;
    if (id >= 0)
        data.Query("SELECT ResFormatId FROM StateResources WHERE StateResId=" + QString::number(id),
                   [&](galv::TDISqlite3UniDirQuery& q) { format = q.AsInteger(0); });
    else
        format = galv::patformat::FromFileName(file);
    const std::string kind = KindName(format);

    galv::TObjectViewers viewers;
    // Without an audio device the window is still laid out, on a silent stream.
    const bool device = galv::SoundOutputAvailable();
    // Set even without a device, so a sound object still gets its window; the fake player below
    // then takes the place of the default one.
    viewers.SoundAvailable = true;
    if (!device) viewers.MakeSoundPlayer = [] { return std::make_unique<galv::TFakeSoundPlayer>(); };
    QString handed;
    // Notes the path of the case and reports success instead of opening it; the "case" branch
    // below prints that path. It stays empty if the handler is never called, which gives exit code
    // 1.
    viewers.OpenCase = [&](const QString& f) {
        handed = f;
        return true;
    };
    // One of the two sources is always at its unset value here: id is -1 for a file, and file is
    // empty for an object.
    galv::TOutputForm* v = viewers.OpenObject(data, id, file);
    int rc = 0;
    // These kinds are judged by the path that was handed on, not by the returned form: the first
    // URL the shell recorded for a video, the path caught by OpenCase for a case.
    if (kind == "video" || kind == "case") {
        const QString shown = kind == "video" ? (shell.opened.isEmpty() ? QString() : shell.opened[0].toLocalFile()) : handed;
        if (shown.isEmpty()) rc = 1;
        else std::cout << "layout\t" << kind << "\nfile\t" << shown.toStdString() << '\n';
    } else if (!v) {
        rc = 1;
    } else {
        // Lets pending show and layout events run first, so that the sizes and visibility printed
        // below are the settled ones.
        QApplication::processEvents();
        if (v->Layout() == galv::TOutputForm::TLayout::Sound && device) {
            // The length of a stream may be known only after some events have run. The wait ends
            // as soon as it is positive or the stream is gone, and after 40 rounds of up to 50 ms
            // at the latest, about two seconds.
            for (int i = 0; i < 40 && viewers.SoundStream && viewers.SoundStream->LengthSeconds() <= 0; ++i) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            // Runs the timer's handler by hand once the wait is over, before the track bar's
            // maximum and the time text are read.
            v->Timer1Timer();
        }
        std::cout << "layout\t" << kind << '\n';
        std::cout << "window\t" << v->width() << '\t' << v->height() << '\n';
        std::cout << "toolbar\t" << v->ToolbarHeight() << '\n';
        const QRect r = v->ImageRect();
        // "picture" is the area the image takes up in the window and "image" its own pixel size,
        // so the two differ when it is shown scaled.
        if (v->Layout() == galv::TOutputForm::TLayout::Picture) {
            std::cout << "picture\t" << r.width() << '\t' << r.height() << '\n';
            std::cout << "image\t" << v->Picture().width() << '\t' << v->Picture().height() << '\n';
        }
        std::cout << "title\t" << v->windowTitle().toStdString() << '\n';
        std::cout << "visible";
        // The first five count as shown only when their toolbar is visible too; the player
        // controls are tested on their own.
        const std::pair<const char*, bool> buttons[] = {
            {"WordWrapButton", v->WordWrapButton->isVisible() && v->Toolbar971->isVisible()},
            {"SearchButton", v->SearchButton->isVisible() && v->Toolbar971->isVisible()},
            {"SearchNextButton", v->SearchNextButton->isVisible() && v->Toolbar971->isVisible()},
            {"SaveToFileButton", v->SaveToFileButton->isVisible() && v->Toolbar971->isVisible()},
            {"FitToScreenButton", v->FitToScreenButton->isVisible() && v->Toolbar971->isVisible()},
            {"PlayButton", v->PlayButton->isVisible()},
            {"PauseButton", v->PauseButton->isVisible()},
            {"StopButton", v->StopButton->isVisible()},
            {"TrackBar1", v->TrackBar1->isVisible()},
        };
        for (const auto& [name, shown] : buttons)
            if (shown) std::cout << '\t' << name;
        std::cout << '\n';
        if (v->Layout() == galv::TOutputForm::TLayout::Sound) {
            if (!device)
                std::cout << "sound\tunavailable\n";
            else
                std::cout << "sound\t" << v->TrackBar1->maximum() << '\t' << v->StaticText2->text().toStdString() << '\n';
        }
        std::cout << "delete-on-close\t" << (v->DeleteOnClose ? 1 : 0) << '\n';
        // A failed save only sets the exit code, so the closing and clean-up below still run.
        if (!png.isEmpty() && !v->grab().save(png)) {
            std::cerr << "cannot write " << png.toStdString() << '\n';
            rc = 1;
        }
        v->close();
    }
    // The viewers are closed before the temporary files are deleted, so that no window is still
    // showing one of them.
    viewers.CloseAll();
    data.DeleteTempFiles();
    galv::SetShell(nullptr);
    return rc;
}

// A field on one line of tab-separated output.
std::string Field(const QString& s) {
    QString t = s;
    // Backslashes are doubled first. Done later, this step would also double the ones put in for
    // tabs and line ends, and a tab could no longer be told from a typed backslash and t.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return t.toStdString();
}

int RunReport(const galvtool::Args& a) {
    if (a.size() < 2 || (a[1] != "list" && a[1] != "history"))
        throw galvtool::UsageError{"expected DB list|history [PERSID] [--pdf OUT]"};
    const bool history = a[1] == "history";
    if (history && a.size() < 3) throw galvtool::UsageError{"expected a person id"};
    QString pdf;
    // For history a[2] is the person id, so options start at 3; for list they start at 2.
    for (size_t i = history ? 3 : 2; i < a.size(); ++i) {
        if (a[i] == "--pdf" && i + 1 < a.size()) pdf = QString::fromLocal8Bit(a[++i].c_str());
        else throw galvtool::UsageError{"unknown option " + a[i]};
    }
    TStderrPrompt prompt;
    galv::TPromptScope scope(&prompt);
    TPatData data;
    const QString db = QString::fromLocal8Bit(a[0].c_str());
    data.SetAppFolder(QFileInfo(db).absolutePath());
    data.Open(db);
    // Both branches fill this one printout, so the PDF step below needs no knowledge of which
    // report it writes.
    galv::TPatientPrintout printout;
    if (history) {
        const galv::THistoryReport r = galv::LoadHistoryReport(data, std::stoi(a[2]));
        std::cout << "title\t" << Field(galv::HistoryPrintout(r).Title) << '\n';
        for (const auto& row : r.Rows) {
            std::cout << "row";
            // The field list sets both the choice and the order of the columns, so a change to it
            // changes the printed line as well.
            for (const QString& f : galv::HistoryReportFields()) std::cout << '\t' << Field(galv::GetHistoryFieldValue(row, f));
            std::cout << '\n';
        }
        for (const auto& pt : r.Points)
            std::cout << "point\t" << Field(pt.Label) << '\t' << pt.Body << '\t' << pt.Energy << '\t' << pt.Mind << '\t'
                      << pt.Emotions << '\t' << pt.Awakening << '\n';
        printout = galv::HistoryPrintout(r);
    } else {
        const auto rows = galv::LoadPersonReport(data);
        for (const auto& row : rows) {
            std::cout << "row";
            for (const QString& f : galv::PersonReportFields()) std::cout << '\t' << Field(galv::GetPersonFieldValue(row, f));
            std::cout << '\n';
        }
        printout = galv::PersonListPrintout(rows);
    }
    // The rows are already on standard output at this point; a PDF that cannot be written changes
    // the exit code but not the printed report.
    if (!pdf.isEmpty()) {
        int pages = 0;
        if (!galv::WritePatientPdf(pdf, printout, &pages)) {
            std::cerr << "cannot write " << pdf.toStdString() << '\n';
            return 1;
        }
        std::cout << "pages\t" << pages << '\n';
    }
    return 0;
}

GALV_COMMAND("patients report", "DB list|history [PERSID] [--pdf OUT]",
             "print the rows of the patient list or of a person's history (and its chart points), optionally as PDF",
             RunReport);

GALV_COMMAND("patients view", "DB (--object ID | --file PATH) [--png OUT]",
             "open an object (or a file) in the object viewer offscreen and print its layout", RunView);

}  // namespace
