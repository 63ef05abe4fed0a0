#pragma once
// A program folder with the demo patient file, a scripted prompt and file chooser, and helpers to read
// the patient window as the user sees it.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "ground/messages/messages.h"
#include "demo_folder.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/demo/patdemo.h"
#include "patients/ui/diagnosispage.h"
#include "patients/ui/filechooser.h"
#include "patients/ui/historypage.h"
#include "patients/ui/matchmarks.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patmanform.h"
#include "patients/ui/saverepform.h"
#include "patients/ui/treatmentpage.h"
#include "storage/base/inifile.h"
#include "windows/qt_testapp.h"
#include "toolkit/prompt.h"

namespace galvtest {

class PatWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        CopyDemoTo(dir.path());
        QFile::remove(Path("galv.cfg"));
        galv::MakeDemoPatientFile(dir.path());
        galv::SetPatFileChooser(&chooser);
    }
    void TearDown() override {
        form.reset();
        galv::SetPatFileChooser(nullptr);
        Drain();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    galv::TPatManForm& Make() {
        form = std::make_unique<galv::TPatManForm>(dir.path());
        // Nobody answers the repertorization question of a new diagnosis: as Esc does, nothing is attached.
        form->Diagnoses().RunRepertorizationQuestion = [](galv::TSaveRepertorizationForm&) {};
        return *form;
    }
    // Made and shown, as the main window's entry leaves it once the user is let in.
    galv::TPatManForm& Shown() {
        Make();
        form->AccessPending = false;
        form->show();
        Drain();
        return *form;
    }
    // The texts of a grid column, row by row.
    static QStringList Column(const QTableView* grid, int col) {
        QStringList out;
        auto* m = qobject_cast<QStandardItemModel*>(grid->model());
        for (int r = 0; r < m->rowCount(); ++r) out << (m->item(r, col) ? m->item(r, col)->text() : QString());
        return out;
    }
    static int SelectedRow(const QTableView* grid) { return grid->currentIndex().row(); }
    int RowOfSurname(const QString& surname) const { return Column(form->Patients().PatientGrid, 1).indexOf(surname); }
    void ClickPerson(const QString& surname) {
        const int r = RowOfSurname(surname);
        ASSERT_GE(r, 0) << surname.toStdString();
        form->Patients().PatientGrid->SelectRow(r);
        form->Patients().PatientGridClick();
    }
    QStringList Messages() const {
        QStringList out;
        for (const auto& s : prompt.History()) out << s.text;
        return out;
    }

    QTemporaryDir dir;
    galv::TScriptedPrompt prompt;
    galv::TPromptScope promptScope{&prompt};
    galv::TScriptedFileChooser chooser;
    std::unique_ptr<galv::TPatManForm> form;
};

}  // namespace galvtest
