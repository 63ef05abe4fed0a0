#pragma once
// The viewer of one object of a patient record: a text or RTF document (read-only, word wrap, find,
// save), a picture (fit to window, save) or a sound (play, pause, stop, position bar). The patient
// window keeps a pool of viewers (TObjectViewers); a viewer is free while hidden.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QSlider;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace galv {

class ISoundPlayer;

class TOutputForm : public QWidget {
    Q_OBJECT
public:
    enum class TLayout { None, Text, Picture, Sound };

    explicit TOutputForm(QWidget* parent = nullptr);
    ~TOutputForm() override;

    // The object shown: -1 free or a file that is not stored, else its StateResId.
    int Mark() const { return FMark; }
    void SetMark(int mark) { FMark = mark; }
    QString Title;
    QString FilePath;
    bool DeleteOnClose = false;
    bool Paused = false;
    bool PositionFromTimer = false;
    // The save dialog's default extension, with its full stop.
    QString DefaultExt;

    // Layouts; the window centred on centreOn (the main window) when given.
    void SetupText(bool plainText, QWidget* centreOn);
    // False, with the message told, when the file holds no picture that can be shown: the viewer
    // then stays free and hidden.
    bool SetupPicture(QWidget* centreOn);
    void SetupSound(ISoundPlayer* stream);
    TLayout Layout() const { return FLayout; }
    // Hides the sound icon and both time labels and shows the toolbar: every opening starts so.
    void ResetControls();

    // The picture as decoded (null when the file is not a picture or too large to decode).
    const QImage& Picture() const { return FPicture; }
    // The picture control's rectangle and whether it stretches the picture over it.
    QRect ImageRect() const;
    bool ImageStretched() const { return FStretch; }
    int ToolbarHeight() const;

    // Handlers, public so that the pool and tests can press them.
    void FormResize();
    void FitToScreenButtonClick();
    void WordWrapButtonClick();
    void SearchButtonClick();
    void SearchNextButtonClick();
    void SaveToFileButtonClick();
    void PlayButtonClick();
    void PauseButtonClick();
    void StopButtonClick();
    void Timer1Timer();
    void TrackBar1Change(int value);
    // Finds the text from the cursor on; false when not found.
    bool FindText(const QString& text);

    // Asks for the target of a save: (filter, default suffix) -> file name, empty when cancelled.
    // The default shows the platform's save dialog, which asks before overwriting.
    std::function<QString(const QString& filter, const QString& suffix)> AskSaveFileName;
    // Asks for the text to find; empty when cancelled.
    std::function<QString()> AskFindText;

    QTextEdit* DCMemo1 = nullptr;
    QLabel* Image1 = nullptr;
    QToolBar* Toolbar971 = nullptr;
    QAction* WordWrapButton = nullptr;
    QAction* SearchButton = nullptr;
    QAction* SearchNextButton = nullptr;
    QAction* SaveToFileButton = nullptr;
    QAction* FitToScreenButton = nullptr;
    QToolButton* PlayButton = nullptr;
    QToolButton* PauseButton = nullptr;
    QToolButton* StopButton = nullptr;
    QToolButton* image2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QTimer* Timer1 = nullptr;

    // Two digits at least, padded with "0".
    static QString FormatPlayTime(qint64 n);
    // Seconds as hh:mm:ss of their rounded whole number.
    static QString FormatSeconds(double seconds);
    // The decodable picture of a file, or a null image: no allocation on a size not checked.
    static QImage LoadPicture(const QString& fileName);

signals:
    void Closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormClose();
    void SetImageGeometry(const QRect& r, bool stretch);
    void RenderImage();
    int ClientTop() const;

    int FMark = -1;
    TLayout FLayout = TLayout::None;
    QImage FPicture;
    bool FStretch = false;
    QString FLastFind;
    ISoundPlayer* FSound = nullptr;
};

}  // namespace galv
