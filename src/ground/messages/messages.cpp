#include "app/messages/messages.h"

#include <QStringList>

#include "storage/base/codepage.h"

namespace galv {

namespace {
const char* const kTexts[] = {
#define MSG(id, text) text,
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
};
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
