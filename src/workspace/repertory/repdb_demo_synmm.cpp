/*
 * Adds five stomach rubrics in which three remedies have chosen grades. Remedy ids are read from
 * base.db3, which must be filled first, and rubric ids continue from the highest one in the
 * repertory.
 */
#include "workspace/repertory/repdb_demo_synmm.h"

#include <string>

#include "storage/db/sqlitedb.h"

namespace galv {

void AddSynMMDemoRows(TDISQLite3Database& repDb, const QString& baseFile) {
    TDISQLite3Database base(baseFile.toStdString());
    base.Open();
    const auto remId = [&](const char* abbrev) {
        return QueryScalar(base, std::string("SELECT RemId FROM Remedies WHERE RemAbb='") + abbrev + "'");
    };
    const int64_t remedies[3] = {remId("Acon."), remId("Bell."), remId("Bry.")};
    base.Close();
    // A missing remedy gives 0. Returning before the first insert leaves the repertory unchanged
    // instead of with partial rubrics.
    if (!remedies[0] || !remedies[1] || !remedies[2]) return;

    struct Row {
        const char* sk;
        const char* en;
        int grades[3];  // Acon., Bell., Bry.; 0: not in the rubric
    };
    static const Row rows[] = {
        {"Žalúdok, ťažoba, po mäse", "Stomach, heaviness, after meat", {1, 1, 1}},
        {"Žalúdok, ťažoba, po mlieku", "Stomach, heaviness, after milk", {2, 2, 2}},
        {"Žalúdok, ťažoba, po kyslom", "Stomach, heaviness, after sour food", {3, 3, 3}},
        {"Žalúdok, ťažoba, v noci", "Stomach, heaviness, night", {4, 4, 4}},
        {"Žalúdok, ťažoba, pri šťastí", "Stomach, heaviness, from joy", {0, 3, 0}},
    };
    // With a highest id of 500, the rubrics get 501 to 505.
    int64_t next = QueryScalar(repDb, "SELECT MAX(SymId) FROM Symptoms") + 1;
    for (const Row& r : rows) {
        const std::string id = std::to_string(next++);
        repDb.Execute("INSERT INTO Symptoms VALUES (" + id + ",'" + r.en + "')");
        repDb.Execute("INSERT INTO SymptomsSVK VALUES (" + id + ",1,'" + r.sk + "')");
        repDb.Execute("INSERT INTO SymCategory VALUES (" + id + ",2)");
        // Grade 0 writes no row, so the last rubric holds Bell. alone with grade 3; the five
        // rubrics give 13 remedy rows.
        for (int i = 0; i < 3; ++i)
            if (r.grades[i])
                repDb.Execute("INSERT INTO RemSymptoms VALUES (" + id + "," + std::to_string(remedies[i]) + "," +
                              std::to_string(r.grades[i]) + ")");
    }
}

}  // namespace galv
