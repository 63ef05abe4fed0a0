/*
 * Gives each test a patient database of its own inside a temporary folder, opened and optionally
 * filled with lookup rows. Tests change it through the data member, then read it back through
 * plain SQL helpers or compare two snapshots taken before and after a step. The sample records are
 * plain values that reach the database only when a test stores them.
 */
#pragma once
// A fresh patient file in a test's own program folder: two remedy types, a few remedy names, and a
// scripted prompt that records every message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "storage/services/services.h"

namespace galvtest {

// The order of the fields matters: they are destroyed in reverse, so data goes first, then the
// prompt's scope, the prompt itself, and last the folder that holds the database file.
struct PatFixture {
    QTemporaryDir dir;
    galv::TScriptedPrompt prompt;
    galv::TPromptScope scope{&prompt};
    galv::TPatData data;

    explicit PatFixture(bool withLists = true) {
        data.SetAppFolder(dir.path());
        // A failed creation is reported but does not stop the constructor, so Open still runs
        // after it.
        EXPECT_TRUE(galv::TPatData::CreateEmptyDatabase(DbPath()));
        data.Open(DbPath());
        if (withLists) {
            data.InsertTreatmentType(QStringLiteral("Homeopatikum"));
            data.InsertTreatmentType(QStringLiteral("Fytoterapia"));
            for (const char* r : {"Arnica", "Belladonna", "Nux vomica"}) data.InsertRemedy(QString::fromUtf8(r), 0);
            data.InsertRemedy(QStringLiteral("Arnica"), 1);
        }
    }
    QString DbPath() const { return dir.path() + QStringLiteral("/patdata.db3"); }
    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString Write(const QString& name, const std::string& bytes) const {
        galv::VexaServices.SaveStringToFile(Path(name), bytes);
        return Path(name);
    }
    // One column of every row of a query, as text.
    QStringList Column(const QString& sql) {
        QStringList out;
        data.Query(sql, [&](galv::TDISqlite3UniDirQuery& q) { out << q.AsQString(0); });
        return out;
    }
    // The table name is pasted into the SQL as it stands. A query that yields no row counts as 0,
    // since value(0) then gives an empty string.
    int Count(const QString& table) { return Column("SELECT COUNT(*) FROM " + table).value(0).toInt(); }
    // Every row of every table, for "nothing changed" checks.
    QStringList Snapshot() {
        QStringList out;
        // The list is fixed, so a change in a table not named here goes unnoticed.
        for (const char* t : {"DataPassword", "Person", "Remedies", "ResourceFormatTypes", "StateResources", "States",
                              "StatesDetail", "StateTexts", "TreatmentDetail", "TreatmentRemedy", "TreatmentResources",
                              "Treatments", "TreatmentTexts", "TreatmentTypes"}) {
            data.Query(QStringLiteral("SELECT * FROM ") + t, [&](galv::TDISqlite3UniDirQuery& q) {
                QString row = QLatin1String(t);
                // Hex digits never contain the separator, so field borders stay clear even for
                // binary data: the text A|B becomes 417c42.
                for (int i = 0; i < q.FieldCount(); ++i) row += QLatin1Char('|') + QString::fromLatin1(QByteArray::fromStdString(q.AsBlob(i)).toHex());
                out << row;
            });
        }
        // Sorting makes two snapshots equal whatever order the rows came in; duplicate rows are
        // kept.
        out.sort();
        return out;
    }
    // Names only, so changed contents under the same name do not show; a missing folder gives an
    // empty list.
    QStringList FilesFolder() const { return QDir(dir.path() + QStringLiteral("/FILES")).entryList(QDir::Files); }
};

inline galv::TPersonRec SamplePerson(const QString& surname = QStringLiteral("Kováčová")) {
    galv::TPersonRec p;
    p.Name = QStringLiteral("Ľubica");
    p.Surname = surname;
    p.Gender = 1;
    p.City = QStringLiteral("Bratislava");
    p.Zip = QStringLiteral("811 01");
    p.BirthDate = QDateTime(QDate(1975, 4, 12), QTime(0, 0));
    p.BirthTime = QDateTime(QDate(1899, 12, 30), QTime(6, 30, 0));
    p.Latitude = 480900;
    p.Longitude = 170630;
    return p;
}

// The day falls in January 2025, so it must be 1 to 31 to make a valid date.
inline galv::TStateRec SampleState(int day, int mind = 50) {
    galv::TStateRec s;
    s.Date = QDateTime(QDate(2025, 1, day), QTime(10, 0));
    s.Scales.Mind = mind;
    s.Type = QStringLiteral("chronický");
    s.Comment = QStringLiteral("Bolesti hlavy");
    return s;
}

}  // namespace galvtest
