/*
 * Shows one object file in a window with one of three layouts: text, picture or sound. The caller
 * sets FilePath, Title and DeleteOnClose, calls ResetControls, then one of the Setup methods, then
 * shows the form. FLayout records the choice; resizing, the sound timer and closing act on it.
 * FormClose undoes the opening: it stops the sound, removes an extracted file, frees the content
 * and returns FLayout to None, after which the form can be set up again. The questions for a file
 * name and a search text go through replaceable functions.
 */
#include "patients/ui/outputform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QSaveFile>
#include <QShortcut>
#include <QSlider>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/richtext/rtfdocument.h"
#include "patients/ui/soundplayer.h"
#include "storage/base/codepage.h"
#include "storage/gui/windowplace.h"
#include "toolkit/icons.h"
#include "toolkit/prompt.h"

namespace galv {

namespace {
constexpr int kTextWidth = 870, kTextHeight = 500, kSoundHeight = 115;
// Pictures beyond this many pixels are not decoded (a damaged header may claim billions).
constexpr qint64 kMaxPixels = 40'000'000;

QToolButton* SoundButton(QWidget* parent, TIcon icon, const QString& hint, const QRect& r) {
    auto* b = new QToolButton(parent);
    b->setIcon(TIcons::Icon(icon));
    b->setToolTip(hint);
    b->setGeometry(r);
    b->setAutoRaise(true);
    return b;
}
}  // namespace

TOutputForm::TOutputForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setFont(QApplication::font("QMdiSubWindowTitleBar"));
    Toolbar971 = new QToolBar(this);
    Toolbar971->setIconSize(QSize(20, 20));
    WordWrapButton = Toolbar971->addAction(TIcons::Icon(TIcon::Text), Msg(MsgId::PvWordWrapHint));
    WordWrapButton->setCheckable(true);
    SearchButton = Toolbar971->addAction(TIcons::Icon(TIcon::Search), Msg(MsgId::PvSearchHint));
    SearchNextButton = Toolbar971->addAction(TIcons::Icon(TIcon::Forward), Msg(MsgId::PvSearchNextHint));
    SaveToFileButton = Toolbar971->addAction(TIcons::Icon(TIcon::Save), Msg(MsgId::PvSaveToFileHint));
    FitToScreenButton = Toolbar971->addAction(TIcons::Icon(TIcon::Picture), Msg(MsgId::PvFitToScreenHint));
    FitToScreenButton->setCheckable(true);
    connect(WordWrapButton, &QAction::triggered, this, [this] { WordWrapButtonClick(); });
    connect(SearchButton, &QAction::triggered, this, [this] { SearchButtonClick(); });
    connect(SearchNextButton, &QAction::triggered, this, [this] { SearchNextButtonClick(); });
    connect(SaveToFileButton, &QAction::triggered, this, [this] { SaveToFileButtonClick(); });
    connect(FitToScreenButton, &QAction::triggered, this, [this] { FitToScreenButtonClick(); });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] {
        // The picture and sound layouts hide this action, which turns F3 off there as well.
        if (SearchNextButton->isVisible()) SearchNextButtonClick();
    });

    image2 = SoundButton(this, TIcon::Sound, QString(), QRect(0, 0, 36, 36));
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setGeometry(44, 6, 260, 24);
    StaticText1 = new QLabel(QStringLiteral("00:00:00"), this);
    StaticText1->setGeometry(44, 32, 80, 18);
    StaticText2 = new QLabel(QStringLiteral("00:00:00"), this);
    StaticText2->setGeometry(224, 32, 80, 18);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlayButton = SoundButton(this, TIcon::Play, Msg(MsgId::PvPlayHint), QRect(44, 56, 32, 28));
    PauseButton = SoundButton(this, TIcon::Pause, Msg(MsgId::PvPauseHint), QRect(80, 56, 32, 28));
    StopButton = SoundButton(this, TIcon::Stop, Msg(MsgId::PvStopHint), QRect(116, 56, 32, 28));
    connect(PlayButton, &QToolButton::clicked, this, [this] { PlayButtonClick(); });
    connect(PauseButton, &QToolButton::clicked, this, [this] { PauseButtonClick(); });
    connect(StopButton, &QToolButton::clicked, this, [this] { StopButtonClick(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) { TrackBar1Change(v); });
    // Child widgets would appear together with the form, so they start hidden and SetupSound shows
    // them.
    for (QWidget* w : std::initializer_list<QWidget*>{image2, TrackBar1, StaticText1, StaticText2, PlayButton,
                                                      PauseButton, StopButton})
        w->hide();

    // Runs for the form's whole life; Timer1Timer returns at once unless a sound is on screen.
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    // A window-wide shortcut, so Escape closes the form even while a child such as the text view
    // has the focus.
    auto* esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    esc->setShortcutContext(Qt::WindowShortcut);
    addAction(esc);
    connect(esc, &QAction::triggered, this, [this] { close(); });

    AskSaveFileName = [this](const QString& filter, const QString& suffix) {
        QFileDialog d(this, Msg(MsgId::PvSaveCaption), QString(), filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(suffix);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().front() : QString();
    };
    AskFindText = [this] {
        return QInputDialog::getText(this, Msg(MsgId::PvFindCaption), Msg(MsgId::PvFindLabel), QLineEdit::Normal,
                                     FLastFind);
    };
}

// The child widgets go with the form, but an extracted file is removed in FormClose, so a form in
// use has to be closed before it is destroyed.
TOutputForm::~TOutputForm() = default;

// isHidden() asks about the toolbar's own state. isVisible() would also be false while the form is
// not shown yet, and the Setup methods would then place the content under the toolbar.
int TOutputForm::ToolbarHeight() const { return Toolbar971->isHidden() ? 0 : Toolbar971->sizeHint().height(); }

int TOutputForm::ClientTop() const { return ToolbarHeight(); }

// Needed before a Setup method on a reused form: it takes back what SetupSound did to the toolbar,
// the labels and the window flags. setWindowFlags hides a window, so the form has to be shown
// afterwards.
void TOutputForm::ResetControls() {
    Toolbar971->show();
    image2->hide();
    StaticText1->hide();
    StaticText2->hide();
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
}

void TOutputForm::SetupText(bool plainText, QWidget* centreOn) {
    FLayout = TLayout::Text;
    for (QWidget* w : std::initializer_list<QWidget*>{PlayButton, StopButton, PauseButton, TrackBar1}) w->hide();
    FitToScreenButton->setVisible(false);
    WordWrapButton->setVisible(true);
    // setChecked() does not fire triggered, so the wrap mode is set by hand further down.
    WordWrapButton->setChecked(true);
    SearchButton->setVisible(true);
    SearchNextButton->setVisible(true);
    SaveToFileButton->setVisible(true);
    Toolbar971->setGeometry(0, 0, kTextWidth, Toolbar971->sizeHint().height());
    resize(kTextWidth, kTextHeight);
    CentreOn(this, centreOn);
    // A new view for every text shown, so nothing of the last one stays.
    delete DCMemo1;
    DCMemo1 = new QTextEdit(this);
    DCMemo1->installEventFilter(this);
    if (Image1) Image1->hide();
    QFile f(FilePath);
    QByteArray bytes;
    // A file that cannot be opened leaves bytes empty and gives an empty view.
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    if (plainText)
        // A text saved as UTF-8 (the usual text file here) reads as such; the stored bytes stay as they are.
        DCMemo1->setPlainText(cp1250::textFileToUnicode(std::string_view(bytes.constData(), size_t(bytes.size()))));
    else {
        // Built apart and then handed over: the view's layout would follow every insertion.
        auto* doc = new QTextDocument(DCMemo1);
        LoadRtf(*doc, std::string_view(bytes.constData(), size_t(bytes.size())));
        DCMemo1->setDocument(doc);
    }
    DCMemo1->setLineWrapMode(QTextEdit::WidgetWidth);
    DCMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DCMemo1->setReadOnly(true);
    DCMemo1->setGeometry(0, ClientTop(), width(), height() - ClientTop());
    DCMemo1->show();
}

QImage TOutputForm::LoadPicture(const QString& fileName) {
    QImageReader reader(fileName);
    // The content decides, so a JPEG named .bmp is still read.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The size is asked for before the picture is decoded, and a format that does not report one
    // is refused too. The product is taken in 64 bits, since 100000 x 100000 would overflow an
    // int; 8000 x 5000 is exactly the limit and passes.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels) return {};
    QImage img;
    if (!reader.read(&img)) return {};
    return img;
}

bool TOutputForm::SetupPicture(QWidget* centreOn) {
    FPicture = LoadPicture(FilePath);
    if (FPicture.isNull()) {
        // Nothing to show: no empty window. The viewer stays free and a file extracted for it goes.
        delete Image1;
        Image1 = nullptr;
        // Called directly, since a form that is not on screen is not closed by the user and would
        // keep its mark and file.
        FormClose();
        Prompt().Error(Msg(MsgId::PvPictureUnreadable));
        return false;
    }
    FLayout = TLayout::Picture;
    for (QWidget* w : std::initializer_list<QWidget*>{PlayButton, StopButton, PauseButton, TrackBar1}) w->hide();
    WordWrapButton->setVisible(false);
    SearchButton->setVisible(false);
    SearchNextButton->setVisible(false);
    FitToScreenButton->setVisible(true);
    SaveToFileButton->setVisible(true);
    if (DCMemo1) DCMemo1->hide();
    delete Image1;
    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    Toolbar971->setGeometry(0, 0, kTextWidth, Toolbar971->sizeHint().height());
    const int top = ClientTop() + 3;
    // The natural size first: FitToScreenButtonClick compares the window with the label's present
    // size.
    SetImageGeometry(QRect(0, top, FPicture.width(), FPicture.height()), false);
    resize(kTextWidth, kTextHeight);
    CentreOn(this, centreOn);
    FitToScreenButton->setChecked(true);
    FitToScreenButtonClick();
    const int pw = FPicture.width(), ph = FPicture.height();
    // A 400 x 300 picture fits the 870 x 500 window, which is then resized to 430 wide and 330
    // plus the toolbar high. A 1000 x 400 one is too wide, so the window stays and the picture is
    // scaled.
    if (width() >= pw && height() >= ph) {
        resize(pw + 30, ph + ToolbarHeight() + 30);
        CentreOn(this, centreOn);
        SetImageGeometry(QRect(0, top, width(), height() - 30), false);
    } else {
        SetImageGeometry(QRect(0, top, width(), height() - top), true);
    }
    Image1->show();
    return true;
}

void TOutputForm::SetupSound(ISoundPlayer* stream) {
    FLayout = TLayout::Sound;
    FSound = stream;
    // A small tool window with just a title and a close button. Set before the form is shown,
    // since changing the flags hides a window.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    for (QWidget* w : std::initializer_list<QWidget*>{PlayButton, PauseButton, StopButton, TrackBar1}) w->show();
    FitToScreenButton->setVisible(false);
    SearchButton->setVisible(false);
    SearchNextButton->setVisible(false);
    SaveToFileButton->setVisible(false);
    WordWrapButton->setVisible(false);
    Toolbar971->hide();
    if (DCMemo1) DCMemo1->hide();
    if (Image1) Image1->hide();
    resize(TrackBar1->x() + TrackBar1->width() + 10, kSoundHeight);
    Paused = false;
    PositionFromTimer = false;
    // Also pulls the slider back to 0 from the last sound; PlayButtonClick and Timer1Timer set the
    // real length.
    TrackBar1->setMaximum(0);
    if (FSound) FSound->Load(FilePath);
    image2->move(0, 0);
    image2->show();
    StaticText1->show();
    StaticText2->show();
}

QRect TOutputForm::ImageRect() const { return Image1 ? Image1->geometry() : QRect(); }

void TOutputForm::SetImageGeometry(const QRect& r, bool stretch) {
    if (!Image1) return;
    FStretch = stretch;
    Image1->setGeometry(r);
    RenderImage();
}

// Scales from FPicture each time, not from the pixmap on the label, so repeated resizing costs no
// sharpness.
void TOutputForm::RenderImage() {
    if (!Image1) return;
    if (FPicture.isNull()) {
        Image1->clear();
        return;
    }
    const QSize box = Image1->size();
    // KeepAspectRatio fits the picture inside the box: 1600 x 1200 into 800 x 450 gives 600 x 450.
    // Scaling to an empty box would yield a null image, so that case takes the unscaled branch.
    if (FStretch && !box.isEmpty())
        Image1->setPixmap(QPixmap::fromImage(FPicture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        Image1->setPixmap(QPixmap::fromImage(FPicture));
}

// Places the picture again after the window changed size. A window at least as large as the
// picture shows it unscaled. Otherwise it is scaled while the fit button is down, and shown at
// full size, cut off at the edges, while it is up.
void TOutputForm::FormResize() {
    if (!Image1 || FLayout != TLayout::Picture) return;
    const int top = ClientTop() + 3;
    Toolbar971->setGeometry(0, 0, width(), Toolbar971->sizeHint().height());
    if (width() >= FPicture.width() && height() >= FPicture.height())
        SetImageGeometry(QRect(0, top, width() - 30, height() - ToolbarHeight() - 30), false);
    else if (FitToScreenButton->isChecked())
        // Fitted to the window: it stays fitted while the window changes.
        SetImageGeometry(QRect(0, top, width(), height() - top), true);
    else
        SetImageGeometry(QRect(0, top, FPicture.width(), FPicture.height()), false);
}

void TOutputForm::FitToScreenButtonClick() {
    if (!Image1) return;
    const int top = ClientTop() + 3;
    if (FitToScreenButton->isChecked()) {
        // Tests the label, not the picture: one that already fits the window is left as it is.
        if (width() < Image1->width() || height() < Image1->height())
            SetImageGeometry(QRect(0, top, width(), height() - top), true);
    } else if (width() >= FPicture.width() && height() >= FPicture.height()) {
        SetImageGeometry(QRect(0, top, width() - 30, height() - 30), false);
    } else {
        SetImageGeometry(QRect(0, top, FPicture.width(), FPicture.height()), false);
    }
}

void TOutputForm::WordWrapButtonClick() {
    if (DCMemo1)
        DCMemo1->setLineWrapMode(WordWrapButton->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

// find() searches from the caret to the end and selects the hit, so calling it again moves on to
// the next one. It does not wrap round, so the message can also mean that there is no further hit.
bool TOutputForm::FindText(const QString& text) {
    if (!DCMemo1 || text.isEmpty()) return false;
    FLastFind = text;
    if (DCMemo1->find(text)) return true;
    Prompt().Information(MsgFmt(MsgId::PvFindNotFound, {text}));
    return false;
}

void TOutputForm::SearchButtonClick() {
    const QString text = AskFindText ? AskFindText() : QString();
    if (!text.isEmpty()) FindText(text);
}

void TOutputForm::SearchNextButtonClick() {
    if (FLastFind.isEmpty())
        SearchButtonClick();
    else
        FindText(FLastFind);
}

// Copies the file byte for byte instead of writing out the view, so formatting and encoding stay
// as stored.
void TOutputForm::SaveToFileButtonClick() {
    if (!QFileInfo::exists(FilePath)) {
        Prompt().Error(Msg(MsgId::PatFileDeleted));
        return;
    }
    // The dialog wants the suffix without its dot: .rtf gives rtf and the filter *.rtf (*.rtf).
    const QString suffix = DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt;
    const QString filter = suffix.isEmpty() ? QStringLiteral("* (*)") : QStringLiteral("*.%1 (*.%1)").arg(suffix);
    QString target = AskSaveFileName ? AskSaveFileName(filter, suffix) : QString();
    if (target.isEmpty()) return;
    // The final name first: the dialog asked about it; only it is replaced, never the file shown.
    if (QFileInfo(target).suffix().isEmpty() && !suffix.isEmpty()) target += QLatin1Char('.') + suffix;
    const QFileInfo src(FilePath), dst(target);
    // Saving a file onto itself leaves nothing to do; canonical paths also see through symbolic
    // links.
    if (dst.exists() && src.canonicalFilePath() == dst.canonicalFilePath()) return;
    QFile in(FilePath);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed copy
    // leaves an existing target as it was.
    QSaveFile out(target);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk before the end means a read error and ends the loop. An empty source
        // never enters the loop and is saved as an empty file.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    if (!ok || !out.commit()) Prompt().Error(MsgFmt(MsgId::PatSaveToFileFailed, {target}));
}

void TOutputForm::PlayButtonClick() {
    const double length = FSound ? FSound->LengthSeconds() : 0;
    TrackBar1->setMaximum(static_cast<int>(std::max(0.0, std::floor(length))));
    // The argument is false when resuming after PauseButtonClick and true for a fresh start.
    if (!FSound || !FSound->Play(!Paused)) Prompt().Error(Msg(MsgId::PatNoSoundHardware));
    Paused = false;
}

// Stops the stream as StopButtonClick does, but leaves the slider alone and remembers that a
// resume is due.
void TOutputForm::PauseButtonClick() {
    if (FSound) FSound->Stop();
    Paused = true;
}

void TOutputForm::StopButtonClick() {
    if (FSound) FSound->Stop();
    Paused = false;
    PositionFromTimer = false;
    TrackBar1->setValue(0);
    // Sent explicitly, because the slider change above reaches the stream only while the slider
    // has the focus.
    if (FSound) FSound->SetPositionSeconds(0);
}

QString TOutputForm::FormatPlayTime(qint64 n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QString TOutputForm::FormatSeconds(double seconds) {
    // Rounded to the nearest second, with negatives taken as 0: 3725.4 becomes 3725 and shows as
    // 01:02:05.
    const qint64 s = std::llround(std::max(0.0, seconds));
    return FormatPlayTime(s / 3600) + QLatin1Char(':') + FormatPlayTime(s % 3600 / 60) + QLatin1Char(':') +
           FormatPlayTime(s % 60);
}

void TOutputForm::Timer1Timer() {
    if (FLayout != TLayout::Sound || !FSound || !isVisible()) return;
    const double length = FSound->LengthSeconds(), pos = FSound->PositionSeconds();
    // The backend may learn the length only after play started.
    const int max = static_cast<int>(std::max(0.0, std::floor(length)));
    PositionFromTimer = true;
    if (TrackBar1->maximum() != max) TrackBar1->setMaximum(max);
    // Rounded down, unlike the labels: at 59.6 s the slider stands at 59 and the label reads
    // 00:01:00.
    TrackBar1->setValue(static_cast<int>(std::max(0.0, std::floor(pos))));
    StaticText2->setText(FormatSeconds(length));
    StaticText1->setText(FormatSeconds(pos));
    PositionFromTimer = true;
}

// Slider changes come from the user and from code. Just those made with the flag clear and the
// slider focused seek in the stream; the flag is cleared by every change, whoever made it.
void TOutputForm::TrackBar1Change(int value) {
    if (!PositionFromTimer && TrackBar1->hasFocus() && FSound) FSound->SetPositionSeconds(value);
    PositionFromTimer = false;
}

void TOutputForm::showEvent(QShowEvent* e) {
    // Title has to be set before the form is shown; a later change waits for the next show.
    setWindowTitle(Title);
    if (DCMemo1 && DCMemo1->isVisibleTo(this)) DCMemo1->setReadOnly(true);
    QWidget::showEvent(e);
}

// Runs from closeEvent and from a failed SetupPicture. The order matters: stopping the sound
// depends on FLayout and FSound, so both are reset after it, and the stream is stopped before its
// file is removed.
void TOutputForm::FormClose() {
    FMark = -1;
    if (FLayout == TLayout::Sound) StopButtonClick();
    if (DeleteOnClose && !FilePath.isEmpty()) QFile::remove(FilePath);
    // isVisibleTo() asks whether the child would show together with the form, so the answer does
    // not depend on the form being on screen.
    if (Image1 && Image1->isVisibleTo(this)) {
        delete Image1;
        Image1 = nullptr;
        FPicture = QImage();
    }
    if (DCMemo1 && DCMemo1->isVisibleTo(this)) {
        delete DCMemo1;
        DCMemo1 = nullptr;
    }
    FLayout = TLayout::None;
    FSound = nullptr;
    emit Closed();
}

void TOutputForm::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TOutputForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (DCMemo1 && FLayout == TLayout::Text) {
        Toolbar971->setGeometry(0, 0, width(), Toolbar971->sizeHint().height());
        DCMemo1->setGeometry(0, ClientTop(), width(), height() - ClientTop());
    }
    // Before the form is shown, SetupPicture places the picture itself. For the other layouts
    // FormResize returns at once.
    if (isVisible()) FormResize();
}

void TOutputForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Sees the text view's keys before the view does. Returning true ends the delivery, which Alt+F4
// depends on: close() runs FormClose, and that deletes the view the key was meant for.
bool TOutputForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == DCMemo1 && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) return true;
        if (k->key() == Qt::Key_F4 && (k->modifiers() & Qt::AltModifier)) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace galv
