/*
 * Opens diagnosis objects and decides by format whether one goes to a viewer window, the desktop
 * or the main window. OpenObject first looks for a visible viewer that already shows the object,
 * then settles the file name, either the given path or one from TPatData, and takes a form from
 * the pool after that. The form must get its path and delete flag before its Setup method runs,
 * since that method reads the file. Closed forms stay in the pool and are used again.
 */
#include "patients/ui/objectviewers.h"

#include <QFileInfo>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "storage/gui/windowplace.h"
#include "toolkit/prompt.h"
#include "toolkit/shell.h"

namespace galv {

namespace {
enum class TKind { Text, Picture, Sound, Video, Case, Other };

TKind KindOf(int format) {
    switch (format) {
        case patformat::Text:
        case patformat::Rtf: return TKind::Text;
        case patformat::Bitmap:
        case patformat::Jpeg:
        case patformat::Gif: return TKind::Picture;
        case patformat::Wave:
        case patformat::Mp3:
        case patformat::Aiff:
        case patformat::Ogg: return TKind::Sound;
        case patformat::Video: return TKind::Video;
        case patformat::Case: return TKind::Case;
        default: return TKind::Other;
    }
}
}  // namespace

TObjectViewers::TObjectViewers(QWidget* mainWindow) : FMainWindow(mainWindow) {
    MakeSoundPlayer = [] { return std::make_unique<TMediaSoundPlayer>(); };
}

// Closing, not destruction, removes extracted files and stops the sound, so visible viewers are
// closed while the pool and the stream still exist.
TObjectViewers::~TObjectViewers() { CloseAll(); }

void TObjectViewers::CloseAll() {
    for (auto& v : Viewers)
        if (v && v->isVisible()) v->close();
}

// Growing the vector moves just the owning pointers, so forms already handed out stay where they
// are.
int TObjectViewers::FindFreeOutputForm() {
    for (size_t i = 0; i < Viewers.size(); ++i)
        if (!Viewers[i] || !Viewers[i]->isVisible()) {
            if (!Viewers[i]) Viewers[i] = std::make_unique<TOutputForm>();
            return int(i);
        }
    Viewers.push_back(std::make_unique<TOutputForm>());
    return int(Viewers.size()) - 1;
}

// Made once and kept, so a replacement for MakeSoundPlayer must be set before the first sound.
// Null when there is no factory or it returns null.
ISoundPlayer* TObjectViewers::Stream() {
    if (!SoundStream && MakeSoundPlayer) SoundStream = MakeSoundPlayer();
    return SoundStream.get();
}

TOutputForm* TObjectViewers::Show(TOutputForm* v) {
    BringForward(v);
    return v;
}

TOutputForm* TObjectViewers::OpenObject(TPatData& data, int stateResId, const QString& path) {
    TOutputForm* v = nullptr;
    int format = 0;
    QString fileName, title;
    bool deleteOnClose = false;
    if (!path.isEmpty()) {
        // Only a viewer still showing the file is reused: a closed one has freed its content.
        for (auto& x : Viewers)
            if (x && x->isVisible() && x->FilePath.compare(path, Qt::CaseInsensitive) == 0) return Show(x.get());
        format = patformat::FromFileName(path);
        fileName = path;
        title = QFileInfo(path).fileName();
        if (KindOf(format) == TKind::Sound && !SoundAvailable) {
            Prompt().Error(Msg(MsgId::PatNoSoundHardware));
            return nullptr;
        }
        if (KindOf(format) == TKind::Case && AskSaveCase && !AskSaveCase()) return nullptr;
    } else {
        for (auto& x : Viewers)
            if (x && x->isVisible() && x->Mark() == stateResId) return Show(x.get());
        const TPatData::TOpenedObject o = data.OpenObject(stateResId, SoundAvailable, [this](int formatId) {
            // Other formats pass unasked; a case passes when no question is set or it was answered
            // with true.
            return KindOf(formatId) != TKind::Case || !AskSaveCase || AskSaveCase();
        });
        if (o.FileName.isEmpty()) return nullptr;
        format = o.FormatId;
        fileName = o.FileName;
        title = o.Title;
        deleteOnClose = o.DeleteOnClose;
    }
    const TKind kind = KindOf(format);
    if (kind == TKind::Video) {
        Shell().OpenFile(fileName);
        return nullptr;
    }
    if (kind == TKind::Case) {
        if (OpenCase) OpenCase(fileName);
        return nullptr;
    }
    // Checked before a form is taken, so a missing file leaves the pool untouched.
    if (!QFileInfo::exists(fileName)) {
        Prompt().Error(Msg(MsgId::PatFileDeleted));
        return nullptr;
    }
    v = Viewers[size_t(FindFreeOutputForm())].get();
    v->ResetControls();
    // A file opened by its path has no stored id; -1 leaves it to the path search to find.
    v->SetMark(path.isEmpty() ? stateResId : -1);
    v->FilePath = fileName;
    // Set on every opening: a reused viewer must not delete a file it did not extract.
    v->DeleteOnClose = deleteOnClose;
    v->Title = title;
    // The suffix with its dot: scan.tar.gz gives .gz, a name without a suffix an empty string.
    v->DefaultExt = QFileInfo(fileName).suffix().isEmpty() ? QString() : QLatin1Char('.') + QFileInfo(fileName).suffix();
    switch (kind) {
        case TKind::Text: v->SetupText(format == patformat::Text, FMainWindow); break;
        case TKind::Picture:
            // SetupPicture has already reported the failure and released the form.
            if (!v->SetupPicture(FMainWindow)) return nullptr;
            break;
        case TKind::Sound: v->SetupSound(Stream()); break;
        default: break;
    }
    Show(v);
    if (kind == TKind::Sound) v->PlayButtonClick();
    return v;
}

}  // namespace galv
