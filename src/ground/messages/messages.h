#pragma once
// The message table: every Slovak text of the user interface, looked up by identifier.
// The texts live in the *.def files beside this header, one MSG(Identifier, "text") per line;
// each area of the program keeps its own file.
#include <QString>
#include <string>

namespace galv {

enum class MsgId : int {
#define MSG(id, text) id,
#include "app/messages/startup.def"
#include "app/messages/storage.def"
#include "app/messages/repertory.def"
#include "app/messages/search.def"
#include "app/messages/desktop.def"
#include "app/messages/evaluation.def"
#include "app/messages/ui.def"
#include "app/messages/patients.def"
#include "app/messages/materia_medica.def"
#include "app/messages/gridexport.def"
#include "app/messages/browse.def"
#include "app/messages/structures.def"
#include "app/messages/mm_search.def"
#include "app/messages/exchange.def"
#include "app/messages/synmm.def"
#include "app/messages/patviewer.def"
#include "app/messages/patients_ui.def"
#include "app/messages/mm.def"
#include "app/messages/mmdialogs.def"
#undef MSG
    Count_
};

QString Msg(MsgId id);
// The same text as code page 1250 bytes.
std::string MsgA(MsgId id);
// Msg(id) with %s, %d (and %1...) filled in order.
QString MsgFmt(MsgId id, const QStringList& args);

}  // namespace galv
