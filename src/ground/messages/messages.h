#pragma once
// The message table: every Slovak text of the user interface, looked up by identifier.
// The texts live in the *.def files beside this header, one MSG(Identifier, "text") per line;
// each area of the program keeps its own file.
#include <QString>
#include <string>

namespace galv {

enum class MsgId : int {
#define MSG(id, text) id,
#include "ground/messages/startup.def"
#include "ground/messages/storage.def"
#include "ground/messages/repertory.def"
#include "ground/messages/search.def"
#include "ground/messages/desktop.def"
#include "ground/messages/evaluation.def"
#include "ground/messages/ui.def"
#include "ground/messages/patients.def"
#include "ground/messages/materia_medica.def"
#include "ground/messages/gridexport.def"
#include "ground/messages/browse.def"
#include "ground/messages/structures.def"
#include "ground/messages/mm_search.def"
#include "ground/messages/exchange.def"
#include "ground/messages/synmm.def"
#include "ground/messages/patviewer.def"
#include "ground/messages/patients_ui.def"
#include "ground/messages/mm.def"
#include "ground/messages/mmdialogs.def"
#undef MSG
    Count_
};

QString Msg(MsgId id);
// The same text as code page 1250 bytes.
std::string MsgA(MsgId id);
// Msg(id) with %s, %d (and %1...) filled in order.
QString MsgFmt(MsgId id, const QStringList& args);

}  // namespace galv
