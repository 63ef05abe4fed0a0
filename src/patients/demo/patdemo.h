#pragma once
// The demo patient file of the demo program folder: invented patients with diagnoses, objects of
// every kind and treatments, behind the access password "demo".
#include <QString>
#include <QStringList>
#include <ostream>

namespace galv {

struct TPatDemoSummary {
    int Persons = 0;
    int Diagnoses = 0;
    int Objects = 0;
    int Treatments = 0;
    int CaseObjectId = -1;  // the stored case of repertory 1000
    void Print(std::ostream& out) const;
};

constexpr const char* kDemoAccessPassword = "demo";

// Writes patdata.db3 (and its copy in FILES) into a program folder that already holds
// the demo repertory 1000; the same folder always gets the same bytes.
TPatDemoSummary MakeDemoPatientFile(const QString& folder);
// The files it writes, relative to the folder.
QStringList DemoPatientFileNames();

}  // namespace galv
