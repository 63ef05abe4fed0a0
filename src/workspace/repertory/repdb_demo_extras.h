#pragma once
// Demo data for the WordNet window and the user-remedy import: dictionary terms for every case mode
// on "heart", and an older base database with user remedies under Import/.
#include <QString>
#include <QStringList>

namespace galv {

// Adds the terms to dict.db3 and writes Import/base.db3 under the folder.
void WriteDemoExtras(const QString& folder);
// The files WriteDemoExtras writes besides dict.db3.
QStringList DemoExtraFileNames();

}  // namespace galv
