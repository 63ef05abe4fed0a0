/*
 * Turns a message identifier into its text by using its number as an index into a table the
 * preprocessor builds from the .def files. The code page and formatting variants both start from
 * Msg.
 */
#include "ground/messages/messages.h"

#include <QStringList>

#include "storage/base/codepage.h"

namespace galv {

namespace {
// Keep the .def files in the enum's order, or identifiers fetch other texts.
const char* const kTexts[] = {
#define MSG(id, text) text,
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
};
// Catches a differing number of entries; a swapped order keeps the count and passes.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<size_t>(MsgId::Count_));
}  // namespace

QString Msg(MsgId id) { return QString::fromUtf8(kTexts[static_cast<int>(id)]); }

std::string MsgA(MsgId id) { return cp1250::fromUnicode(Msg(id)); }

QString MsgFmt(MsgId id, const QStringList& args) {
    QString text = Msg(id);
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
            // Arguments are not scanned again, so a %s inside one stays; placeholders beyond the
            // list become empty.
            out += next < args.size() ? args[next] : QString();
            ++next;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace galv
