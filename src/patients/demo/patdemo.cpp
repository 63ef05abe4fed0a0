/*
 * Builds a demo patient database from fixed tables and small generated attachments.
 * MakeDemoPatientFile clears the old output, creates the database, then inserts the lookup rows,
 * persons, diagnoses with their objects, and treatments, in that order, because later rows need
 * the ids returned for earlier ones. The tables refer to each other by position, and those
 * positions are turned into database ids through two vectors. Attachments are written to a
 * temporary folder and handed over by path. One of them is a case file, so the target folder must
 * also be a program folder from which repertory 1000 opens.
 */
#include "patients/demo/patdemo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <stdexcept>

#include "patients/core/patdata.h"
#include "patients/core/rtf.h"
#include "storage/base/codepage.h"
#include "storage/services/services.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"

namespace galv {

namespace {

// The ids are kept as text because they are pasted straight into the INSERT statement. The object
// entries further down use the same ids as plain numbers, for example 5 for RTF and 7 for JPEG, so
// an id changed here must be changed there too.
const char* const kFormats[][2] = {{"0", "Text diagnózy"}, {"1", "Text"},        {"2", "Obrázok BMP"},
                                   {"3", "Zvuk WAV"},      {"4", "Zvuk MP3"},    {"5", "Text RTF"},
                                   {"6", "Repertorizácia"}, {"7", "Obrázok JPEG"}, {"8", "Video"},
                                   {"9", "Obrázok GIF"},   {"10", "Zvuk AIFF"},  {"11", "Zvuk OGG"},
                                   {"255", "Iný súbor"}};

// The treatments table names remedies by text, not by id, so a spelling changed here must be
// changed there as well.
const char* const kRemedies[] = {
    "Aconitum napellus", "Apis mellifica", "Argentum nitricum", "Arnica montana", "Arsenicum album",
    "Belladonna", "Bryonia alba", "Calcarea carbonica", "Calcarea phosphorica", "Cantharis",
    "Carbo vegetabilis", "Causticum", "Chamomilla", "China officinalis", "Cocculus indicus",
    "Drosera", "Euphrasia", "Ferrum phosphoricum", "Gelsemium", "Graphites",
    "Hepar sulphur", "Hypericum", "Ignatia amara", "Ipecacuanha", "Kalium bichromicum",
    "Lachesis", "Ledum palustre", "Lycopodium clavatum", "Mercurius solubilis", "Natrium muriaticum",
    "Nux vomica", "Phosphorus", "Pulsatilla", "Rhus toxicodendron", "Ruta graveolens",
    "Sepia", "Silicea", "Staphysagria", "Sulphur", "Thuja occidentalis"};

// These go in under the herbal treatment type. No demo treatment names one of them: the herbal
// treatment below leaves its remedy empty.
const char* const kHerbs[] = {"Harmanček kamilkový", "Šalvia lekárska", "Echinacea purpurová", "Ľubovník bodkovaný"};

// Times default to 9:00, so at(2025, 1, 15) is nine in the morning and at(2025, 1, 15, 10) is ten.
// The demo dates are all written out and none comes from the clock, so they stay the same from run
// to run.
QDateTime at(int y, int m, int d, int h = 9, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); }

// A formatted text: a bold heading, a paragraph and a bulleted list.
TRichText richText(const QString& heading, const QString& body, const QStringList& bullets) {
    TRtfDocument doc;
    // One run is reused for the whole text: font and size are set once and carry over, while Bold
    // and Text change before each push_back, which stores a copy.
    TRtfRun run;
    run.Font = QStringLiteral("Arial");
    // Size counts half points, so 20 is 10 point; the model's own default of 24 would be 12 point.
    run.Size = 20;
    TRtfParagraph p;
    run.Bold = true;
    run.Text = heading;
    p.Runs.push_back(run);
    doc.Paragraphs.push_back(p);
    // The document already holds its own copy of the heading paragraph. Without the clear, the
    // second paragraph would repeat the heading in front of the body.
    p.Runs.clear();
    run.Bold = false;
    run.Text = body;
    p.Runs.push_back(run);
    doc.Paragraphs.push_back(p);
    for (const QString& b : bullets) {
        // A fresh paragraph for each bullet keeps the Bullet flag off the two paragraphs above. An
        // empty list simply leaves those two.
        TRtfParagraph item;
        item.Bullet = true;
        run.Text = b;
        item.Runs.push_back(run);
        doc.Paragraphs.push_back(item);
    }
    // The model is written out as RTF and wrapped from those bytes, so callers can pass the result
    // to the database or take its Rtf member as the content of a file.
    return TRichText::FromRtf(WriteRtf(doc));
}

// Draws a filled ellipse on white and encodes it in memory. The format is a Qt image format name,
// and an image plugin for it must be available at run time, otherwise save returns false and the
// function throws.
std::string picture(const char* format, QColor colour) {
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(30, 20, 100, 80));
    // Painting has to be finished before the image is saved, since the painter is still active on
    // it until here.
    painter.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, format, 90)) throw std::runtime_error(std::string("cannot write a demo picture as ") + format);
    return bytes.toStdString();
}

// A 1 x 1 GIF (Qt writes no GIF files).
std::string gif() {
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                          0x2e, 0x7d, 0x32, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02,
                                          0x44, 0x01, 0x00, 0x3b};
    // The length is passed explicitly because the data contains zero bytes; building the string
    // from a bare pointer would stop at the first one.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Half a second of a 440 Hz tone, 8 kHz mono 16-bit PCM.
std::string wave() {
    const int rate = 8000, samples = rate / 2;
    std::string out;
    // Appends the lowest byte first, as RIFF requires, whatever the byte order of the machine. For
    // example 8000 is 0x1F40 and comes out as 40 1F 00 00.
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 255); };
    const auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out += static_cast<char>(v >> (8 * i) & 255); };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk, 8 for
    // the data header, plus the samples. With 4000 samples of 2 bytes that is 36 + 8000 = 8036.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    // Length of the format chunk body. The fields that follow must add up to it: 2 + 2 + 4 + 4 + 2
    // + 2 = 16.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: 8000 frames of 2 bytes give 16000. This and the block size of 2 after it
    // must change together with the channel count or sample width.
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    // The peak of 8000 stays well inside the 16-bit range. Going through int16_t first keeps
    // negative samples as two's complement. Sample 1 is 2710, or 0x0A96, stored as 96 0A.
    for (int i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440.0 * i / rate)))));
    return out;
}

// Half a second of a 660 Hz tone as AIFF: 8 kHz mono 16-bit, big-endian, the rate as an 80-bit float.
std::string aiff() {
    const int rate = 8000, samples = rate / 2;
    std::string out;
    // Appends the low bytes of v, highest first, so be(18, 4) gives 00 00 00 12. One helper serves
    // both field widths of the format.
    const auto be = [&](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 255);
    };
    out += "FORM";
    // The FORM size leaves out its own 8-byte header: 4 for AIFF, 26 for the whole COMM chunk, 16
    // for the SSND header with its two fields, plus 8000 bytes of samples, 8046 in all.
    be(4 + 26 + 16 + samples * 2, 4);
    out += "AIFFCOMM";
    // The COMM body is 2 bytes of channels, 4 of frames, 2 of bits and 10 for the 80-bit rate,
    // which makes 18.
    be(18, 4);
    be(1, 2);        // channels
    be(samples, 4);  // sample frames
    be(16, 2);       // bits
    // 8000 = 1.953125 * 2^12: exponent 16383 + 12, mantissa with its explicit leading bit.
    be(16383 + 12, 2);
    // The upper half of the 64-bit mantissa. Its top byte 0xFA is 250, and 250 / 128 = 1.953125;
    // the lower half is zero. A different rate needs both a new exponent and a new mantissa.
    be(0xFA000000u, 4);
    be(0, 4);
    out += "SSND";
    // The 8 covers the offset and block size fields, which count as part of the chunk body, so the
    // size is 8 + 8000 = 8008.
    be(8 + samples * 2, 4);
    be(0, 4);  // offset
    be(0, 4);  // block size
    // Same sampling as in wave(), but with the high byte first: sample 1 is 3964, or 0x0F7C,
    // stored as 0F 7C.
    for (int i = 0; i < samples; ++i)
        be(static_cast<uint16_t>(static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 660.0 * i / rate)))), 2);
    return out;
}

// A case of three rubrics of repertory 1000, written by the case writer.
std::string demoCase(const QString& folder) {
    // The workspace is declared first because the repertory adapter and the desktops are built on
    // it; being destroyed in reverse order, they go before it.
    TWorkspace ws;
    if (!OpenProgramFolder(ws, folder, 1000).Opened) throw std::runtime_error("the demo repertory 1000 did not open");
    TWorkspaceDesktopRepertory rep(ws);
    TDesktops desktops(rep, ws.FGeneralInfo, ws.FCaseFileName, ws.FCaseModified);
    desktops.AppFolder = folder;
    std::vector<std::pair<int32_t, std::string>> rubrics;
    // DISTINCT keeps a rubric that has several bridge rows from being taken more than once, and
    // ORDER BY makes the limit pick the same three each time for the same repertory.
    ws.ReadQuery.Open("SELECT DISTINCT SymId FROM " + ws.FRepInfo->BridgeTable + " WHERE SymId >= 930 ORDER BY SymId LIMIT 3");
    for (; !ws.ReadQuery.Eof(); ws.ReadQuery.Next()) rubrics.push_back({ws.ReadQuery.AsInteger(0), {}});
    ws.ReadQuery.Close();
    // Runs only after the ids have been collected and the query closed, so no result set is open
    // while the workspace is asked for rubric texts.
    for (auto& r : rubrics) desktops.AddRubricToDesktop(ws.FSearchData->GetRubricText(r.first), r.first);
    return desktops.SaveCaseText(nullptr);
}

}  // namespace

// Paths relative to the folder given to MakeDemoPatientFile. They repeat names spelled out there,
// the database and the scan added with save mode 1, so a rename has to be made in both places.
QStringList DemoPatientFileNames() { return {QStringLiteral("patdata.db3"), QStringLiteral("FILES/sken.jpg")}; }

void TPatDemoSummary::Print(std::ostream& out) const {
    out << "patdata.db3: " << Persons << " patients, " << Diagnoses << " diagnoses, " << Objects << " objects, "
        << Treatments << " treatments; access password: " << kDemoAccessPassword << '\n';
}

// Replaces whatever patient database and FILES folder the given folder holds. Failures are thrown,
// and because the old output goes first and rows are added in stages, an exception can leave a
// partly filled database behind.
TPatDemoSummary MakeDemoPatientFile(const QString& folder) {
    TPatDemoSummary sum;
    const QString db = folder + QStringLiteral("/patdata.db3");
    // The results of both removals are ignored, so a first run, with nothing there to delete, goes
    // on normally.
    QFile::remove(db);
    QDir(folder + QStringLiteral("/FILES")).removeRecursively();
    if (!TPatData::CreateEmptyDatabase(db)) throw std::runtime_error("cannot create " + db.toStdString());
    TPatData data;
    data.SetAppFolder(folder);
    data.Open(db);
    // The folder and its files vanish when this object is destroyed, so the temporary paths are
    // good only until the function returns.
    QTemporaryDir tmp;
    const auto file = [&](const QString& name, const std::string& bytes) {
        const QString p = tmp.filePath(name);
        VexaServices.SaveStringToFile(p, bytes);
        return p;
    };
    // Objects added to a diagnosis.
    const auto object = [](const QString& path, int format, int mode, const QString& description, const QString& comment) {
        TObjectNodeRec n;
        n.FileName = path;
        n.FormatId = format;
        n.SaveMode = mode;
        n.Description = description;
        n.Comment = comment;
        return n;
    };

    {
        // Commit is the last step of the block, so an exception from any insert before it leaves
        // the block without committing.
        TPatData::TTransaction t(data);
        // Names go through Quote because they become SQL text. The two-argument form of arg fills
        // both places in one pass, so a percent sign inside a name would not be taken for a
        // placeholder.
        for (const auto& f : kFormats)
            data.Exec(QStringLiteral("INSERT INTO ResourceFormatTypes VALUES (%1, %2)")
                          .arg(QLatin1String(f[0]), TPatData::Quote(QString::fromUtf8(f[1]))));
        // The first two ids are kept because remedies are attached to them. The third type gets no
        // remedies, so its id is not needed; treatments refer to all three types by name.
        const int homeo = data.InsertTreatmentType(QStringLiteral("Homeopatikum"));
        const int herbs = data.InsertTreatmentType(QStringLiteral("Fytoterapia"));
        data.InsertTreatmentType(QStringLiteral("Bachove esencie"));
        for (const char* r : kRemedies) data.InsertRemedy(QString::fromUtf8(r), homeo);
        for (const char* r : kHerbs) data.InsertRemedy(QString::fromUtf8(r), herbs);
        data.SetPassword(QString::fromLatin1(kDemoAccessPassword));
        t.Commit();
    }

    // A plain aggregate: the rows below fill it by position, so reordering fields would move
    // values into the wrong ones, often without a compile error because so many share a type.
    struct Person {
        const char *name, *surname, *title, *numId;
        int gender;
        const char *street, *city, *zip, *mobile, *email, *comment, *place;
        QDate birth;
        QTime birthTime;
        int zone, lat, lon;
    };
    // A row's position is its key for the diagnoses, so new rows belong at the end. The data
    // covers awkward values on purpose of variety: accents, an apostrophe, empty fields, a
    // negative zone and negative coordinates.
    const Person persons[] = {
        {"Mária", "Kováčová", "Ing.", "785314/1234", 1, "Obchodná 12", "Bratislava", "811 06", "0905 123 456",
         "maria.kovacova@example.sk", "Migréna, citlivosť na počasie", "Bratislava", QDate(1978, 3, 14), QTime(7, 45),
         1, 480900, 170630},
        {"Tomáš", "D'Angelo", "", "820611/0420", 0, "Hlavná 5", "Košice", "040 01", "0911 222 333", "", "Alergia na peľ",
         "Košice", QDate(1982, 6, 11), QTime(23, 10), 1, 484300, 211500},
        {"Zuzana", "Šťastná", "Mgr.", "905723/5678", 1, "", "Žilina", "010 01", "", "zuzka@example.sk", "",
         "Žilina", QDate(1990, 7, 23), QTime(12, 0), 2, 491300, 184400},
        {"Ľubomír", "Čierny", "MUDr.", "551202/111", 0, "Nábrežie 3", "Banská Bystrica", "974 01", "0907 765 432", "",
         "Nespavosť po strese", "Brezno", QDate(1955, 12, 2), QTime(4, 30), 1, 484800, 193800},
        {"Eva", "Žilková-Ďuricová", "Mgr.", "", 1, "Dlhá 44", "Nitra", "949 01", "", "", "Deti: dve",
         "Buenos Aires", QDate(1969, 1, 30), QTime(18, 5), -3, -343600, -582300},
    };
    // Database ids in table order, so ids[0] belongs to the first row of persons.
    std::vector<int> ids;
    for (const Person& p : persons) {
        TPersonRec r;
        r.Name = QString::fromUtf8(p.name);
        r.Surname = QString::fromUtf8(p.surname);
        r.TitleFront = QString::fromUtf8(p.title);
        r.NumId = QString::fromUtf8(p.numId);
        r.Gender = p.gender;
        r.Street = QString::fromUtf8(p.street);
        r.City = QString::fromUtf8(p.city);
        r.Zip = QString::fromUtf8(p.zip);
        r.PhoneMobile = QString::fromUtf8(p.mobile);
        r.Email = QString::fromUtf8(p.email);
        r.Comment = QString::fromUtf8(p.comment);
        r.PlaceOfBirth = QString::fromUtf8(p.place);
        r.BirthDate = QDateTime(p.birth, QTime(0, 0));
        // Date and time of birth are separate fields: the date is stored at midnight, the time on
        // the fixed day 1899-12-30. A birth at 7:45 on 14 March 1978 becomes 1978-03-14 00:00 and
        // 1899-12-30 07:45.
        r.BirthTime = QDateTime(QDate(1899, 12, 30), p.birthTime);
        r.TimeZone = p.zone;
        r.Latitude = p.lat;
        r.Longitude = p.lon;
        ids.push_back(data.InsertPerson(r));
    }
    sum.Persons = static_cast<int>(ids.size());

    // The object files: stored ones are read from a temporary folder; the linked one lives in the
    // program folder, where the link points.
    const QString txt = file(QStringLiteral("anamneza.txt"),
                             cp1250::fromUnicode(QStringLiteral("Anamnéza\r\nBolesti hlavy od detstva, horšie pred búrkou.\r\n"
                                                                "Zlepšenie v tme a v tichu.")));
    const QString rtf = file(QStringLiteral("laboratorium.rtf"),
                             richText(QStringLiteral("Laboratórne výsledky"), QStringLiteral("Krvný obraz v norme."),
                                      {QStringLiteral("CRP 3 mg/l"), QStringLiteral("Ferritín 45 µg/l")})
                                 .Rtf);
    const QString bmp = file(QStringLiteral("nakres.bmp"), picture("BMP", QColor(200, 40, 40)));
    const QString jpg = file(QStringLiteral("koza.jpg"), picture("JPG", QColor(40, 120, 200)));
    const QString gifFile = file(QStringLiteral("ikona.gif"), gif());
    const QString wav = file(QStringLiteral("dych.wav"), wave());
    const QString aif = file(QStringLiteral("ton.aif"), aiff());
    // Opens the repertory from the target folder. If that fails, the exception leaves here with
    // the persons already inserted but no diagnoses.
    const QString gvc = file(QStringLiteral("repertorizacia.gvc"), demoCase(folder));
    const QString scan = file(QStringLiteral("sken.jpg"), picture("JPG", QColor(60, 160, 60)));
    // A link must name one path on every machine for the file to be the same everywhere.
    const QString linked = QStringLiteral("/usr/share/common-licenses/GPL-3");

    // The person field is an index into persons, not a database id; it is translated through ids
    // when the row is inserted.
    struct Diagnosis {
        int person;
        QDateTime date;
        TStateScales scales;  // awakening, mind, emotions, energy, body
        const char *type, *comment;
        std::vector<TObjectNodeRec> objects;
    };
    // Treatments point at these rows by position, so a row inserted in the middle would shift them
    // to other diagnoses. That is why the last two rows stand apart from their patients' other
    // entries: they hold positions 13 and 14.
    std::vector<Diagnosis> diagnoses = {
        {0, at(2025, 1, 15), {30, 40, 35, 30, 45}, "chronický", "Migréna",
         {object(txt, 1, 0, QStringLiteral("Anamnéza"), QStringLiteral("prvá návšteva")),
          object(rtf, 5, 0, QStringLiteral("Laboratórium"), QString()),
          object(bmp, 2, 0, QStringLiteral("Nákres bolesti"), QString())}},
        {0, at(2025, 4, 10), {45, 55, 50, 45, 55}, "kontrola", "Zlepšenie",
         {object(jpg, 7, 0, QStringLiteral("Fotografia kože"), QString()),
          object(gifFile, 9, 0, QStringLiteral("Ikona"), QString()),
          object(wav, 3, 0, QStringLiteral("Záznam dychu"), QStringLiteral("nahrané v ordinácii")),
          object(aif, 10, 0, QStringLiteral("Ladiaci tón"), QStringLiteral("660 Hz"))}},
        {0, at(2025, 9, 2), {60, 70, 65, 60, 50}, "kontrola", "Stav stabilizovaný", {}},
        {1, at(2025, 3, 3), {50, 50, 50, 40, 40}, "akútny", "Senná nádcha",
         {object(gvc, 6, 0, QStringLiteral("Repertorizácia"), QStringLiteral("repertórium 1000")),
          object(scan, 7, 1, QStringLiteral("Sken nálezu"), QString()),
          object(linked, 1, 2, QStringLiteral("Licencia GPL"), QStringLiteral("odkaz na súbor"))}},
        {1, at(2025, 5, 20), {40, 45, 40, 35, 30}, "kontrola", "Zhoršenie v máji", {}},
        {2, at(2025, 2, 1), {70, 60, 55, 65, 70}, "chronický", "Ekzém", {}},
        {2, at(2025, 11, 28), {75, 70, 65, 70, 80}, "kontrola", "", {}},
        {3, at(2025, 1, 8), {20, 30, 25, 20, 40}, "chronický", "Nespavosť", {}},
        {3, at(2025, 3, 8), {35, 35, 30, 30, 45}, "kontrola", "Spí lepšie", {}},
        {3, at(2025, 6, 8), {30, 40, 35, 35, 45}, "akútny", "Chrípka", {}},
        {3, at(2025, 10, 8), {55, 50, 45, 50, 55}, "kontrola", "O'key po liečbe", {}},
        {4, at(2025, 7, 14), {60, 65, 50, 55, 60}, "akútny", "Bolesť chrbta", {}},
        {4, at(2025, 8, 1), {50, 60, 45, 50, 40}, "kontrola", "", {}},
        // A longer course for two more patients: one getting worse again, one recovering.
        {2, at(2026, 2, 10), {60, 55, 50, 60, 65}, "akútny", "Zhoršenie po chrípke", {}},
        {4, at(2025, 10, 20), {70, 75, 65, 70, 65}, "kontrola", "Bez bolesti", {}},
    };
    // Filled in step with diagnoses, so stateIds[3] is the id of the fourth row.
    std::vector<int> stateIds;
    for (Diagnosis& d : diagnoses) {
        TStateRec s;
        s.Date = d.date;
        s.Scales = d.scales;
        s.Type = QString::fromUtf8(d.type);
        s.Comment = QString::fromUtf8(d.comment);
        // The heading uses s.Comment, which must be set by now. A diagnosis with an empty comment
        // gets a heading that ends after the colon.
        const TRichText text = richText(QStringLiteral("Diagnóza: ") + s.Comment,
                                        QStringLiteral("Pacient udáva ťažkosti, ktoré sa menia počas dňa."),
                                        {QStringLiteral("ráno horšie"), QStringLiteral("večer lepšie")});
        stateIds.push_back(data.InsertState(ids[d.person], s, text, d.objects));
        sum.Objects += static_cast<int>(d.objects.size());
        // The ids are read only after InsertState, since object() does not set StateResId. If more
        // than one case object were listed, the last would be kept in the summary.
        for (const TObjectNodeRec& n : d.objects)
            if (n.FormatId == patformat::Case) sum.CaseObjectId = n.StateResId;
    }
    sum.Diagnoses = static_cast<int>(diagnoses.size());

    // The diagnosis field is an index into diagnoses. The potency type comes before the potency
    // here, as in C 30.
    struct Treatment {
        int diagnosis;
        const char *type, *remedy, *potencyType, *potency, *dosage;
        QDateTime start;
    };
    // An empty remedy marks a treatment described only by its dosage text. Start times are kept at
    // or after the diagnosis they belong to: row 11 is dated 14 July, and its second treatment
    // starts on 20 July.
    const Treatment treatments[] = {
        {0, "Homeopatikum", "Belladonna", "C", "30", "5 guľôčok 2x denne", at(2025, 1, 15, 10)},
        {1, "Homeopatikum", "Natrium muriaticum", "LM", "6", "3 kvapky ráno", at(2025, 4, 10, 10)},
        {3, "Homeopatikum", "Euphrasia", "D", "12", "3x denne", at(2025, 3, 3, 11)},
        {3, "Fytoterapia", "", "", "", "čaj večer", at(2025, 3, 3, 11)},
        {5, "Homeopatikum", "Sulphur", "C", "200", "jednorazovo", at(2025, 2, 1, 9)},
        {7, "Homeopatikum", "Ignatia amara", "LM", "1", "", at(2025, 1, 8, 9)},
        {9, "Homeopatikum", "Gelsemium", "", "30", "pri horúčke", at(2025, 6, 8, 9)},
        {11, "Homeopatikum", "Rhus toxicodendron", "C", "30", "3x denne", at(2025, 7, 14, 9)},
        {11, "Bachove esencie", "", "", "", "podľa potreby", at(2025, 7, 20, 9)},
        {13, "Homeopatikum", "Arsenicum album", "C", "30", "2x denne", at(2026, 2, 10, 9)},
        {14, "Homeopatikum", "Arnica montana", "C", "200", "jednorazovo", at(2025, 10, 20, 9)},
    };
    for (const Treatment& t : treatments) {
        // The strings are passed in a different order from the struct: dosage, potency, potency
        // type, remedy. All are QString, so a swapped pair would still compile.
        data.InsertTreatment(stateIds[t.diagnosis], QString::fromUtf8(t.type),
                             richText(QStringLiteral("Poznámky"), QStringLiteral("Sledovať reakciu."), {QStringLiteral("spánok"), QStringLiteral("chuť do jedla")}),
                             QString::fromUtf8(t.dosage), QString::fromUtf8(t.potency), QString::fromUtf8(t.potencyType),
                             QString::fromUtf8(t.remedy), t.start);
        ++sum.Treatments;
    }
    // Closes the database explicitly while the temporary folder still exists, before the locals
    // are destroyed.
    data.Close();
    return sum;
}

}  // namespace galv
