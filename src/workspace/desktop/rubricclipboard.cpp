#include "workspace/desktop/rubricclipboard.h"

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
    if (!desktops.LoadCaseText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                               desktops.CurrentDesktop(), false, true))
        return false;
    desktops.FCaseModified = true;
    return true;
}

}  // namespace galv
