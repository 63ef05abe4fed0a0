// The object viewer and its pool: the three layouts with their sizes, text keys and find, saving,
// sound through a fake stream, damaged files, and which viewer an object opens in.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "../../windows/qt_testapp.h"
#include "gui_keys.h"
#include "../patdata_fixture.h"
#include "ground/messages/messages.h"
#include "patients/ui/objectviewers.h"
#include "storage/base/codepage.h"
#include "toolkit/shell.h"

using namespace galv;
using galvtest::App;

namespace {

// Encodes a plain one-colour picture in memory through a buffer that writes into bytes. The format
// is the name Qt knows the encoder by, such as "BMP" or "JPG".
std::string ImageBytes(int w, int h, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes.toStdString();
}

// A bitmap header claiming the given size, with no pixels behind it.
std::string BmpHeader(int w, int h) {
    std::string b = "BM";
    auto put32 = [&](quint32 v) {
        // Lowest byte first, as BMP stores its numbers: 54 becomes 36 00 00 00 in hex. Shifting
        // keeps this independent of the machine's own byte order.
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](quint16 v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    // The file size: 14 bytes of file header, 40 of info header and the 16 zero bytes added at the
    // end. The 54 below is where the pixels would begin.
    put32(54 + 16);
    put32(0);
    put32(54);
    put32(40);
    put32(quint32(w));
    put32(quint32(h));
    put16(1);
    // At 24 bits a pixel, 60000 x 60000 claims rows of 180000 bytes and about 10.8 GB in all, from
    // a file of 70 bytes.
    put16(24);
    // The remaining six fields of the info header, from the compression to the palette counts,
    // bring it to its 40 bytes.
    for (int i = 0; i < 6; ++i) put32(0);
    b += std::string(16, '\0');
    return b;
}

// A click on a slider's handle, where a user takes hold of it: the slider gets the focus, its value
// stays.
void ClickHandle(QSlider* slider) {
    // The style can tell where the handle lies only from a full description of the slider. It is
    // filled in by hand because QSlider's own initStyleOption is protected.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.singleStep = slider->singleStep();
    opt.pageStep = slider->pageStep();
    if (opt.orientation == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    // A horizontal slider runs backwards when exactly one of inverted appearance and right-to-left
    // layout holds. A vertical one has its minimum at the bottom unless inverted. A wrong value
    // here would put the computed handle at the opposite end.
    opt.upsideDown = opt.orientation == Qt::Horizontal ? slider->invertedAppearance() != (opt.direction == Qt::RightToLeft)
                                                       : !slider->invertedAppearance();
    opt.tickPosition = slider->tickPosition();
    opt.tickInterval = slider->tickInterval();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
    // A click on the groove would move the slider, so an unchanged value shows that the handle was
    // hit. The sound test relies on this to give the bar the focus without a seek.
    const int value = slider->value();
    galvtest::ClickAt(slider, handle.center());
    EXPECT_EQ(slider->value(), value) << "the click landed beside the handle";
}

// Joins a patient database with a viewer pool whose sound streams are fakes, so the tests need no
// audio device. Tests open objects through viewers and steer the stream through fake.
struct ViewerFixture : galvtest::PatFixture {
    TObjectViewers viewers;
    // Not owned here: the unique_ptr goes to whoever calls MakeSoundPlayer. It stays null until a
    // viewer first asks for a stream, and later points to the newest one made.
    TFakeSoundPlayer* fake = nullptr;
    ViewerFixture() {
        // The application object has to exist before a widget is created.
        App();
        viewers.SoundAvailable = true;
        viewers.MakeSoundPlayer = [this] {
            auto p = std::make_unique<TFakeSoundPlayer>();
            fake = p.get();
            // One hour, two minutes and 5.6 seconds. The fraction lets a test tell rounding from
            // cutting: the text shows 01:02:06, the slider ends at 3725.
            fake->length = 3725.6;
            return p;
        };
    }
    // A stored diagnosis object of the given format and content; returns its StateResId.
    int Store(const QString& fileName, const std::string& bytes, int saveMode = 0) {
        // The content goes to a real file first, because an object record names its source by
        // path; the format follows from the file's extension.
        const QString path = Write(fileName, bytes);
        std::vector<TObjectNodeRec> objects(1);
        objects[0].FileName = path;
        objects[0].Description = QStringLiteral("Popis ") + fileName;
        objects[0].FormatId = patformat::FromFileName(path);
        objects[0].SaveMode = saveMode;
        const int persId = data.InsertPerson(galvtest::SamplePerson());
        // The insert writes the new id into the passed records, so StateResId may be read only
        // after it.
        data.InsertState(persId, galvtest::SampleState(3), TRichText{}, objects);
        return objects[0].StateResId;
    }
};

}  // namespace

// The window takes its size from a picture that fits and falls back to 870 x 500 for one that does
// not. Being too large in one direction is enough, as 3000 x 400 shows.
TEST(OutputForm, PictureSizesFollowThePicture) {
    struct Case {
        int w, h;
        bool fitsWindow;
    } cases[] = {{400, 300, true}, {860, 470, true}, {1200, 900, false}, {3000, 400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.w).arg(c.h).toStdString());
        ViewerFixture f;
        const QString path = f.Write(QStringLiteral("obr.bmp"), ImageBytes(c.w, c.h, "BMP"));
        TOutputForm* v = f.viewers.OpenObject(f.data, -1, path);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Layout(), TOutputForm::TLayout::Picture);
        EXPECT_EQ(v->Picture().size(), QSize(c.w, c.h));
        EXPECT_FALSE(v->DCMemo1 && v->DCMemo1->isVisible());
        EXPECT_TRUE(v->FitToScreenButton->isVisible());
        EXPECT_FALSE(v->SearchButton->isVisible());
        if (c.fitsWindow) {
            // A 400 x 300 picture gets a window 430 wide and 330 plus the toolbar high. The 860 x
            // 470 one is still shown unscaled, in a window 890 wide.
            EXPECT_EQ(v->size(), QSize(c.w + 30, c.h + 30 + v->ToolbarHeight()));
            EXPECT_FALSE(v->ImageStretched());
        } else {
            EXPECT_EQ(v->size(), QSize(870, 500));
            EXPECT_TRUE(v->ImageStretched());
            const QPixmap shown = v->Image1->pixmap();
            EXPECT_LE(shown.width(), 870);
            EXPECT_LE(shown.height(), 500);
            // Both sides are scaled by the same factor. 3000 x 400 has the ratio 7.5, and the
            // tolerance covers rounding to whole pixels.
            EXPECT_NEAR(double(shown.width()) / shown.height(), double(c.w) / c.h, 0.05);
            // Up: the picture at its own size.
            v->FitToScreenButton->trigger();
            EXPECT_FALSE(v->ImageStretched());
            EXPECT_EQ(v->ImageRect().size(), QSize(c.w, c.h));
        }
        v->close();
    }
}

TEST(OutputForm, ResizeKeepsThePictureInTheWindow) {
    ViewerFixture f;
    TOutputForm* v = f.viewers.OpenObject(f.data, -1, f.Write(QStringLiteral("a.jpg"), ImageBytes(400, 300, "JPG")));
    ASSERT_NE(v, nullptr);
    v->resize(700, 600);
    // The picture's area follows the window, not the picture: 700 - 30 = 670 wide, although the
    // picture itself is only 400.
    EXPECT_EQ(v->ImageRect().size(), QSize(670, 600 - v->ToolbarHeight() - 30));
    v->resize(300, 200);
    // At 300 x 200 the window is smaller than the picture, so it has to be scaled down by the
    // resize alone.
    EXPECT_TRUE(v->ImageStretched());
    EXPECT_LE(v->Image1->pixmap().width(), 300);
    v->close();
}

// A picture no decoder reads (or one too large to decode) is told and opens no window; a damaged text
// opens as what it holds.
TEST(OutputForm, DamagedFilesWithoutAHugeAllocation) {
    const std::string jpeg = ImageBytes(64, 64, "JPG");
    // The layout also selects the expected outcome: Picture rows must be refused with one message,
    // Text rows must open without any. The row "binary.txt" passes its length of 12 because its
    // first byte is zero, where a plain literal would end.
    struct Case {
        const char* name;
        std::string bytes;
        TOutputForm::TLayout layout;
    } cases[] = {
        {"empty.bmp", "", TOutputForm::TLayout::Picture},
        {"cut.jpg", jpeg.substr(0, 40), TOutputForm::TLayout::Picture},
        {"huge.bmp", BmpHeader(60000, 60000), TOutputForm::TLayout::Picture},
        {"noise.gif", std::string(300, '\x7f'), TOutputForm::TLayout::Picture},
        {"binary.txt", std::string("\x00\x01\x8a\xff\r\nkoniec", 12), TOutputForm::TLayout::Text},
        {"broken.rtf", "{\\rtf1{{{\\b neuzavret", TOutputForm::TLayout::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerFixture f;
        TOutputForm* v = f.viewers.OpenObject(f.data, -1, f.Write(QString::fromLatin1(c.name), c.bytes));
        if (c.layout == TOutputForm::TLayout::Picture) {
            EXPECT_EQ(v, nullptr);
            ASSERT_EQ(f.prompt.History().size(), 1u);
            EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::PvPictureUnreadable));
            // The pool may keep an entry after a refused picture, even a null one; what counts is
            // that no window is showing.
            for (const auto& x : f.viewers.Viewers) EXPECT_FALSE(x && x->isVisible());
            continue;
        }
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Layout(), c.layout);
        v->close();
        EXPECT_TRUE(f.prompt.History().empty());
    }
    // Binary text is shown byte for byte as code page 1250.
    ViewerFixture f;
    TOutputForm* v = f.viewers.OpenObject(f.data, -1, f.Write(QStringLiteral("cp.txt"), "\x8a\x9d\xe1ra"));
    ASSERT_NE(v, nullptr);
    // The bytes 8A, 9D and E1 are Š, ť and á in code page 1250. left(3) takes these three letters
    // from the literal, and "ra" completes the expected text.
    EXPECT_EQ(v->DCMemo1->toPlainText(), QString::fromUtf8("ŠťáRa").left(3) + QStringLiteral("ra"));
    v->close();
}

// A plain text saved as UTF-8 (the usual text file here) reads as UTF-8, without its byte-order mark;
// other bytes read as code page 1250. The stored bytes stay as they were.
TEST(OutputForm, PlainTextReadsAsUtf8WhenItIsUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* shown;  // UTF-8
    };
    // In the code page 1250 row, E1 would open a three-byte sequence in UTF-8, but a plain "m"
    // follows. The bytes are therefore not valid UTF-8 and are read the other way.
    const Case cases[] = {
        {"utf-8", "Pozn\xc3\xa1mka \xc4\x8d. 1", "Poznámka č. 1"},
        {"utf-8 with its mark", "\xef\xbb\xbfPozn\xc3\xa1mka", "Poznámka"},
        {"code page 1250", "Pozn\xe1mka \xe8. 1", "Poznámka č. 1"},
        {"ascii", "Poznamka", "Poznamka"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerFixture f;
        const int id = f.Store(QStringLiteral("pozn.txt"), c.bytes);
        TOutputForm* v = f.viewers.OpenObject(f.data, id, QString());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->DCMemo1->toPlainText(), QString::fromUtf8(c.shown));
        v->close();
        // Read straight from the table, past the viewer, to show that opening converts only what
        // is displayed and does not write the text back.
        std::string stored;
        f.data.Query("SELECT ResData FROM STATERESOURCES WHERE STATERESID = " + QString::number(id),
                     [&](TDISqlite3UniDirQuery& q) { stored = q.AsBlob(0); });
        EXPECT_EQ(stored, c.bytes);
    }
}

TEST(OutputForm, TextIsReadOnlyWrappedAndSearchable) {
    ViewerFixture f;
    const int id = f.Store(QStringLiteral("pozn.txt"), "Prv\xe1 riadka\r\nDruh\xe1 riadka s hlavou\r\nhlavou");
    TOutputForm* v = f.viewers.OpenObject(f.data, id, QString());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Layout(), TOutputForm::TLayout::Text);
    EXPECT_EQ(v->size(), QSize(870, 500));
    // For a stored object the title is its description, which Store builds as "Popis " and the
    // file name.
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Popis pozn.txt"));
    EXPECT_TRUE(v->DCMemo1->isReadOnly());
    EXPECT_EQ(v->DCMemo1->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_TRUE(v->WordWrapButton->isChecked());
    EXPECT_FALSE(v->FitToScreenButton->isVisible());
    EXPECT_FALSE(v->PlayButton->isVisible());
    EXPECT_TRUE(v->DCMemo1->toPlainText().startsWith(QString::fromUtf8("Prvá riadka")));
    v->WordWrapButton->trigger();
    EXPECT_EQ(v->DCMemo1->lineWrapMode(), QTextEdit::NoWrap);
    // Delete and Backspace change nothing.
    const QString before = v->DCMemo1->toPlainText();
    // With the read-only flag lifted, the edit itself would accept both keys. The text can stay
    // the same only because the viewer stops them.
    v->DCMemo1->setReadOnly(false);
    galvtest::ClickInto(v->DCMemo1);
    galvtest::KeyClick(v->DCMemo1, Qt::Key_Delete);
    galvtest::KeyClick(v->DCMemo1, Qt::Key_Backspace);
    EXPECT_EQ(v->DCMemo1->toPlainText(), before);
    galvtest::KeyClick(v->DCMemo1, Qt::Key_Home, Qt::ControlModifier);  // the search starts at the top
    // Find, then find next (F3) goes on to the second occurrence.
    v->AskFindText = [] { return QStringLiteral("hlavou"); };
    v->SearchButton->trigger();
    const int first = v->DCMemo1->textCursor().position();
    v->SearchNextButton->trigger();
    EXPECT_GT(v->DCMemo1->textCursor().position(), first);
    EXPECT_TRUE(f.prompt.History().empty());
    // Both occurrences are used up, one on the second line and one on the third. The search does
    // not start again from the top but tells the user once.
    v->SearchNextButton->trigger();
    ASSERT_EQ(f.prompt.History().size(), 1u);
    // Esc closes; the extracted file goes.
    const QString temp = v->FilePath;
    EXPECT_TRUE(QFileInfo::exists(temp));
    galvtest::KeyClick(v->DCMemo1, Qt::Key_Escape);
    EXPECT_FALSE(v->isVisible());
    // A mark of -1 means that the viewer shows no object.
    EXPECT_EQ(v->Mark(), -1);
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(OutputForm, RtfObjectKeepsItsFormatting) {
    ViewerFixture f;
    // The escapes \'9e are the letter ž in code page 1250, so the bold run reads "Tužža".
    TOutputForm* v = f.viewers.OpenObject(
        f.data, -1, f.Write(QStringLiteral("d.rtf"), "{\\rtf1\\ansi\\ansicpg1250 {\\b Tu\\'9e\\'9ea} koniec\\par}"));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->DCMemo1->toPlainText().startsWith(QString::fromUtf8("Tužža koniec")));
    QTextCursor c(v->DCMemo1->document());
    // A cursor without a selection reports the format of the character before it, so position 1
    // looks at the first letter.
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    v->close();
}

TEST(OutputForm, OneViewerPerObjectAndDeleteOnCloseSetPerOpening) {
    ViewerFixture f;
    const int id = f.Store(QStringLiteral("a.txt"), "text");
    TOutputForm* v1 = f.viewers.OpenObject(f.data, id, QString());
    TOutputForm* v2 = f.viewers.OpenObject(f.data, id, QString());
    // Opening an object that is already shown returns its viewer instead of adding a second one.
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(f.viewers.Viewers.size(), 1u);
    // A stored object is shown from an extracted copy, which has to be removed when the viewer
    // closes.
    EXPECT_TRUE(v1->DeleteOnClose);
    v1->close();
    // The freed viewer now shows the user's own file: closing it must keep that file.
    const QString own = f.Write(QStringLiteral("moj.txt"), "moje");
    TOutputForm* v3 = f.viewers.OpenObject(f.data, -1, own);
    EXPECT_EQ(v3, v1);
    // The same viewer had the flag set for its previous object. If opening did not set it anew,
    // closing would delete the user's own file.
    EXPECT_FALSE(v3->DeleteOnClose);
    v3->close();
    EXPECT_TRUE(QFileInfo::exists(own));
    // A closed viewer is not matched by path again: it reopens with its content.
    TOutputForm* v4 = f.viewers.OpenObject(f.data, -1, own);
    ASSERT_NE(v4, nullptr);
    ASSERT_NE(v4->DCMemo1, nullptr);
    EXPECT_EQ(v4->DCMemo1->toPlainText(), QStringLiteral("moje"));
    // A second object opens in a second viewer.
    TOutputForm* v5 = f.viewers.OpenObject(f.data, id, QString());
    // The first viewer is still open with the user's file, so it may not be taken over and the
    // pool grows to two.
    EXPECT_NE(v5, v4);
    EXPECT_EQ(f.viewers.Viewers.size(), 2u);
    f.viewers.CloseAll();
}

TEST(OutputForm, SaveWritesOnlyTheFinalNameAndNeverTheSource) {
    ViewerFixture f;
    const QString src = f.Write(QStringLiteral("zdroj.txt"), "obsah");
    TOutputForm* v = f.viewers.OpenObject(f.data, -1, src);
    ASSERT_NE(v, nullptr);
    QString filterSeen;
    QString answer;
    // Stands in for the save dialog. It captures answer by reference, so each step below only
    // changes that variable before triggering the button.
    v->AskSaveFileName = [&](const QString& filter, const QString&) {
        filterSeen = filter;
        return answer;
    };
    // The typed name without extension gets it; a file of the typed name itself stays.
    const QString typed = f.Write(QStringLiteral("kopia"), "nechat");
    // Both names exist beforehand. Typing "kopia" has to overwrite "kopia.txt" with the shown text
    // and leave "kopia" itself alone.
    const QString existing = f.Write(QStringLiteral("kopia.txt"), "stare");
    answer = typed;
    v->SaveToFileButton->trigger();
    EXPECT_EQ(filterSeen, QStringLiteral("*.txt (*.txt)"));
    EXPECT_EQ(galvtest::ReadFile(typed), QByteArray("nechat"));
    EXPECT_EQ(galvtest::ReadFile(existing), QByteArray("obsah"));
    // The shown file chosen as the target: nothing is deleted or copied.
    answer = src;
    v->SaveToFileButton->trigger();
    // Had the target been deleted before copying, the source would be gone as well, since here
    // they are the same file.
    EXPECT_EQ(galvtest::ReadFile(src), QByteArray("obsah"));
    // Cancelled: nothing.
    answer.clear();
    v->SaveToFileButton->trigger();
    EXPECT_TRUE(f.prompt.History().empty());
    // The shown file gone: the message, nothing written.
    QFile::remove(src);
    // This name has not been used yet, so its absence afterwards shows that not even an empty file
    // was created.
    answer = f.Path(QStringLiteral("nova.txt"));
    v->SaveToFileButton->trigger();
    EXPECT_FALSE(QFileInfo::exists(answer));
    ASSERT_EQ(f.prompt.History().size(), 1u);
    EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::PatFileDeleted));
    v->close();
}

TEST(OutputForm, SoundPlaysPausesStopsAndTheTimerNeverSeeks) {
    ViewerFixture f;
    // The content is no playable sound. The .wav name decides the format, and the fake stream
    // plays whatever it is given.
    const int id = f.Store(QStringLiteral("ton.wav"), "RIFF....WAVE");
    TOutputForm* v = f.viewers.OpenObject(f.data, id, QString());
    ASSERT_NE(v, nullptr);
    ASSERT_NE(f.fake, nullptr);
    EXPECT_EQ(v->Layout(), TOutputForm::TLayout::Sound);
    EXPECT_EQ(v->height(), 115);
    EXPECT_EQ(v->width(), v->TrackBar1->x() + v->TrackBar1->width() + 10);
    EXPECT_FALSE(v->Toolbar971->isVisible());
    EXPECT_TRUE(v->image2->isVisible());
    EXPECT_EQ(v->image2->pos(), QPoint(0, 0));
    EXPECT_EQ(f.fake->loaded, v->FilePath);
    EXPECT_TRUE(f.fake->playing);
    // The slider counts whole seconds, so the length of 3725.6 is cut to 3725.
    EXPECT_EQ(v->TrackBar1->maximum(), 3725);
    // Ticks move the bar but never the stream, even with the bar focused.
    ClickHandle(v->TrackBar1);
    ASSERT_TRUE(v->TrackBar1->hasFocus());
    ASSERT_EQ(f.fake->seeks, 0) << "a click on the handle moves nothing";
    f.fake->position = 100.4;
    // Called directly, so the test does not depend on when the timer fires. Moving the bar to 100
    // changes its value just as a user's move would, yet it must not reach the stream as a seek.
    v->Timer1Timer();
    EXPECT_EQ(v->TrackBar1->value(), 100);
    EXPECT_EQ(v->StaticText2->text(), QStringLiteral("01:02:06"));
    EXPECT_EQ(v->StaticText1->text(), QStringLiteral("00:01:40"));
    EXPECT_EQ(f.fake->seeks, 0);
    // Pause, then play: resumes where it was.
    v->PauseButton->click();
    EXPECT_FALSE(f.fake->playing);
    v->PlayButton->click();
    EXPECT_TRUE(f.fake->playing);
    // Pausing keeps the position, and playing on must not reset it.
    EXPECT_DOUBLE_EQ(f.fake->position, 100.4);
    // Stop, then play: from the start.
    v->StopButton->click();
    EXPECT_EQ(v->TrackBar1->value(), 0);
    // Moves the stream away from the start after the stop, so that the 0 expected below can come
    // only from the play button.
    f.fake->position = 50;
    v->PlayButton->click();
    EXPECT_DOUBLE_EQ(f.fake->position, 0);
    // A user move of the focused bar seeks.
    ClickHandle(v->TrackBar1);
    ASSERT_TRUE(v->TrackBar1->hasFocus());
    // Counted from here, since the buttons above may have caused seeks of their own.
    const int seeks = f.fake->seeks;
    // Moves the bar by one page step the way a key or a groove click does, which has to count as a
    // user's move.
    v->TrackBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(f.fake->seeks, seeks + 1);
    EXPECT_DOUBLE_EQ(f.fake->position, v->TrackBar1->value());
    const QString temp = v->FilePath;
    v->close();
    EXPECT_FALSE(f.fake->playing);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(f.prompt.History().empty());
}

// Two different causes lead to the same message: no output device at all, and a device whose
// stream refuses to play.
TEST(OutputForm, SoundThatCannotPlayShowsTheMessage) {
    struct Case {
        bool device, playOk;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        ViewerFixture f;
        f.viewers.SoundAvailable = c.device;
        const QString path = f.Write(QStringLiteral("zly.mp3"), "not a sound");
        // Replaces the fixture's factory, so f.fake stays null in this test.
        f.viewers.MakeSoundPlayer = [&] {
            auto p = std::make_unique<TFakeSoundPlayer>();
            p->playOk = c.playOk;
            return p;
        };
        f.viewers.OpenObject(f.data, -1, path);
        ASSERT_EQ(f.prompt.History().size(), 1u);
        EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::PatNoSoundHardware));
        f.viewers.CloseAll();
    }
}

// Seconds are rounded before they are split, so 59.6 carries over to 00:01:00 and never shows as
// 60 seconds. Hours do not wrap at 24 and may take three digits: 360000 s is 100:00:00.
TEST(OutputForm, FormatPlayTime) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"}, {59.4, "00:00:59"}, {59.6, "00:01:00"}, {3725.6, "01:02:06"}, {360000, "100:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(TOutputForm::FormatSeconds(c.seconds), QString::fromLatin1(c.text));
    EXPECT_EQ(TOutputForm::FormatPlayTime(7), QStringLiteral("07"));
}

TEST(OutputForm, VideoGoesToTheDesktopAndACaseToTheMainWindow) {
    ViewerFixture f;
    TRecordingShell shell;
    // From here on, files meant for the desktop are recorded in shell.opened and no program
    // starts. The shell is a local object, so the last line of the test has to unset it before it
    // goes away.
    SetShell(&shell);
    const int video = f.Store(QStringLiteral("klip.avi"), "video");
    const int caseId = f.Store(QStringLiteral("pripad.gvc"), "case bytes");
    // Null is the normal result here, not a failure: the file was handed over and no viewer
    // belongs to it.
    EXPECT_EQ(f.viewers.OpenObject(f.data, video, QString()), nullptr);
    ASSERT_EQ(shell.opened.size(), 1);
    // The extracted file must still exist after the call, because the other program opens it on
    // its own time.
    EXPECT_TRUE(QFileInfo::exists(shell.opened[0].toLocalFile()));
    QString handed;
    f.viewers.OpenCase = [&](const QString& file) {
        handed = file;
        return false;
    };
    EXPECT_EQ(f.viewers.OpenObject(f.data, caseId, QString()), nullptr);
    // The extracted file is named after the object's id, not its original name: id 2 gives
    // "~$ID2.gvc".
    EXPECT_EQ(QFileInfo(handed).fileName(), QStringLiteral("~$ID%1.gvc").arg(caseId));
    EXPECT_EQ(galvtest::ReadFile(handed), QByteArray("case bytes"));
    EXPECT_TRUE(f.viewers.Viewers.empty() || !f.viewers.Viewers[0]->isVisible());
    SetShell(nullptr);
}

TEST(OutputForm, MissingFileShowsTheMessage) {
    ViewerFixture f;
    // With save mode 1 the content is kept as a file in the FILES folder, which is what makes it
    // possible to lose it below.
    const int id = f.Store(QStringLiteral("kopia.jpg"), ImageBytes(10, 10, "JPG"), 1);
    // Removes the file behind the stored object while its database record stays.
    for (const QString& file : f.FilesFolder()) QFile::remove(f.dir.path() + QStringLiteral("/FILES/") + file);
    EXPECT_EQ(f.viewers.OpenObject(f.data, id, QString()), nullptr);
    // The second way to miss a file: a path that never existed. Both attempts must end with the
    // same message and no viewer.
    EXPECT_EQ(f.viewers.OpenObject(f.data, -1, f.Path(QStringLiteral("nie.txt"))), nullptr);
    ASSERT_EQ(f.prompt.History().size(), 2u);
    for (const auto& s : f.prompt.History()) EXPECT_EQ(s.text, Msg(MsgId::PatFileDeleted));
}
