/*
 * Carries rubrics and remedies through QMimeData and byte arrays. Copy and paste hand over whole
 * rubrics as case text, which TDesktops writes and reads, and both work on the current desktop.
 * The list functions come in pairs: each encoder writes one line per entry, and its decoder skips
 * lines that do not parse instead of failing.
 */
#include "workspace/desktop/rubricclipboard.h"

#include "storage/base/codepage.h"
#include "workspace/desktop/desktops.h"

namespace galv {

std::unique_ptr<QMimeData> CopyRubricsToMimeData(const TDesktops& desktops) {
    const TDesktop* desktop = desktops.CurrentDesktop();
    if (!desktop || desktop->SelectedCount() == 0 || !desktop->SelectionIsRubricsOnly()) return nullptr;
    const std::string text = desktops.SaveCaseText(desktop);
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kRubricMimeType), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    return data;
}

bool MimeDataHasRubrics(const QMimeData* data) {
    return data && data->hasFormat(QString::fromLatin1(kRubricMimeType));
}

bool PasteRubricsFromMimeData(TDesktops& desktops, const QMimeData* data) {
    if (!MimeDataHasRubrics(data) || !desktops.CurrentDesktop()) return false;
    const QByteArray bytes = data->data(QString::fromLatin1(kRubricMimeType));
    // The view points into bytes, so that local array has to live until the call returns. The
    // modified flag is set only after a load that returned true.
    if (!desktops.LoadCaseText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                               desktops.CurrentDesktop(), false, true))
        return false;
    desktops.FCaseModified = true;
    return true;
}

}  // namespace galv

namespace galv {

QByteArray EncodeRubricList(const std::vector<TDraggedRubric>& rubrics) {
    QByteArray out;
    for (const TDraggedRubric& r : rubrics) {
        out += QByteArray::number(r.SymId);
        out += '\t';
        out += cp1250::toUnicode(r.Name).toUtf8();
        out += '\n';
    }
    return out;
}

std::vector<TDraggedRubric> DecodeRubricList(const QByteArray& data) {
    std::vector<TDraggedRubric> out;
    for (const QByteArray& line : data.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // Drops lines with no tab or nothing before it, among them the empty piece after the last
        // newline. Later tabs stay part of the name.
        if (tab <= 0) continue;
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        if (!ok) continue;
        out.push_back({id, cp1250::fromUnicode(QString::fromUtf8(line.mid(tab + 1)))});
    }
    return out;
}

QByteArray EncodeRemedyList(const std::vector<int32_t>& remIds) {
    QByteArray out;
    for (int32_t id : remIds) out += QByteArray::number(id) + '\n';
    return out;
}

std::vector<int32_t> DecodeRemedyList(const QByteArray& data) {
    std::vector<int32_t> out;
    for (const QByteArray& line : data.split('\n')) {
        bool ok = false;
        // A list of 5 and 7 splits into three pieces; the empty last one fails toInt and is
        // skipped.
        const int id = line.trimmed().toInt(&ok);
        if (ok) out.push_back(id);
    }
    return out;
}

}  // namespace galv
