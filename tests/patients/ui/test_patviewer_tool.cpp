// galvtool patients view on a small patient file: what each kind of object opens as, and a missing
// file refused with the store's message.
#include <QBuffer>
#include <QImage>

#include "../patdata_fixture.h"
#include "../../tool_run.h"
#include "ground/messages/messages.h"

using namespace galv;

namespace {
// Encodes a real JPEG in memory, so that the tool can report its true size. The buffer writes
// straight into the byte array.
std::string Jpeg(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes.toStdString();
}
}  // namespace

TEST(PatViewerTool, PrintsTheLayoutOfEveryKind) {
    galvtest::PatFixture f;
    std::vector<TObjectNodeRec> objects(4);
    // Only the JPEG has genuine content. The others hold a few letters, so their layout has to
    // follow from the format and not from the data.
    const std::pair<QString, std::string> files[] = {{QStringLiteral("a.txt"), "text"},
                                                     {QStringLiteral("b.jpg"), Jpeg(400, 300)},
                                                     {QStringLiteral("c.gvc"), "case"},
                                                     {QStringLiteral("d.avi"), "video"}};
    for (size_t i = 0; i < objects.size(); ++i) {
        objects[i].FileName = f.Write(files[i].first, files[i].second);
        // The format id is derived from the file name, so the extensions in the list above decide
        // which layout is expected.
        objects[i].FormatId = patformat::FromFileName(objects[i].FileName);
        objects[i].Description = QStringLiteral("Objekt č. %1").arg(i);
    }
    // The ids used in the table of cases are read from objects after this call, so the table
    // cannot be built earlier.
    f.data.InsertState(f.data.InsertPerson(galvtest::SamplePerson()), galvtest::SampleState(2), TRichText{}, objects);
    // Closed before the tool opens the same database by its path.
    f.data.Close();
    const QString db = f.DbPath();
    struct Case {
        int object;
        // Lines that must be present, not the full output. The case object's file is expected in
        // the fixture's folder under its id: for id 3, "~$ID3.gvc".
        QStringList expected;
    } cases[] = {
        {objects[0].StateResId,
         {"layout\ttext", "window\t870\t500", QString::fromUtf8("title\tObjekt č. 0"),
          "visible\tWordWrapButton\tSearchButton\tSearchNextButton\tSaveToFileButton", "delete-on-close\t1"}},
        {objects[1].StateResId, {"layout\tpicture", "image\t400\t300", "visible\tSaveToFileButton\tFitToScreenButton"}},
        {objects[2].StateResId, {"layout\tcase", QStringLiteral("file\t%1/~$ID%2.gvc").arg(f.dir.path()).arg(objects[2].StateResId)}},
        {objects[3].StateResId, {"layout\tvideo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const auto r = galvtest::galvtool({"patients", "view", db, "--object", QString::number(c.object)});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QStringList lines = r.Lines();
        // Each expected entry must equal a whole output line, tabs included; the order of lines
        // does not matter.
        for (const QString& e : c.expected) EXPECT_TRUE(lines.contains(e)) << e.toStdString() << "\n" << r.out.toStdString();
    }
    // The picture's window follows the picture: 430 by 330 plus the toolbar.
    const auto pic = galvtest::galvtool({"patients", "view", db, "--object", QString::number(objects[1].StateResId)});
    // Stays -1 if no toolbar line is printed, and the assertion after the loop then stops the
    // test.
    int toolbar = -1;
    for (const QString& l : pic.Lines())
        if (l.startsWith("toolbar\t")) toolbar = l.section('\t', 1).toInt();
    ASSERT_GT(toolbar, 0);
    // The 400 by 300 image gets 30 more each way, and the toolbar adds to the height: a toolbar of
    // 40 gives "window", 430, 370.
    EXPECT_TRUE(pic.Lines().contains(QStringLiteral("window\t430\t%1").arg(330 + toolbar)));
    // A file of the user's own: not deleted on close; a missing one: the message and exit 1.
    const auto own = galvtest::galvtool({"patients", "view", db, "--file", f.Path("a.txt")});
    EXPECT_TRUE(own.Lines().contains("delete-on-close\t0"));
    // The file must still be there after the tool has ended, not merely be reported as kept.
    EXPECT_TRUE(QFileInfo::exists(f.Path("a.txt")));
    const auto missing = galvtest::galvtool({"patients", "view", db, "--file", f.Path("nie.txt")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(Msg(MsgId::PatFileDeleted)));
}
