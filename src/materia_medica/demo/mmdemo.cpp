/*
 * Composes the demo's three packs as tab-separated text, passes each through ParsePackSource to
 * WritePack, and writes the settings that go with them. AddDemoPacks stamps the folder only after
 * its last pack, so a throw on the way leaves no new stamp. AddDemoBrowserSettings registers the
 * folder pack first and then reads galv.cfg again to add its own keys. DemoPackFileNames keeps its
 * list apart from the writing code, so a changed pack kind, compression or folder has to be
 * carried over to it.
 */
#include "materia_medica/demo/mmdemo.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>
#include <string>

#include "materia_medica/demo/mmdemo_content.h"
#include "materia_medica/engine/packwriter.h"
#include "storage/base/inifile.h"
#include "workspace/repertory/repdb_demo_content.h"

namespace galv::mm {

namespace {

// Relative to the program folder. RegisterDemoPacks and the hand-over line spell the folder pack's
// path again with backslashes, so a new name has to be repeated there.
const char* const kFolderPack = "MMPacks/Poranenia";
const char* const kDescriptorPack = "MMPacks/Detska";
const char* const kDescriptorName = "detska.mmd";

std::string Upper(const std::string& s) { return QString::fromUtf8(s.c_str()).toUpper().toStdString(); }

// The keynote's first letter in small letters, for use inside a sentence.
std::string Inside(const char* s) {
    QString q = QString::fromUtf8(s);
    if (!q.isEmpty()) q[0] = q[0].toLower();
    // The caller goes on with its own full stop, so "Tired." must come out as "tired"; just one
    // stop is cut.
    if (q.endsWith('.')) q.chop(1);
    return q.toStdString();
}

// Callers end lines with a line break, so that @end starts a line of its own. The two numbers are
// ids declared by @remedy and @source in the same pack source; they mean nothing in another pack.
std::string Text(int remedy, int source, const std::string& lines) {
    return "@text\t" + std::to_string(remedy) + "\t" + std::to_string(source) + "\n" + lines + "@end\n";
}

// A remedy the main pack lists without a text of its own: the folder pack alone has texts of it.
const char* const kFolderOnlyRemedy = "Ruta";

// Beside remedies the catalogue lacks (Calen., Symph., Bell-p.), the folder pack shares Arn. spelt as in
// the main pack, spells Hyper. in capitals, alone holds Ruta, and names a source as the main pack does.
std::string FolderPackSource() {
    std::string s =
        "@remedy\t1\tCalen.\tCalendula officinalis\n@remedy\t2\tSymph.\tSymphytum officinale\n"
        "@remedy\t3\tArn.\tArnica montana\n@remedy\t4\tBell-p.\tBellis perennis\n"
        "@remedy\t5\tHYPER.\tHypericum perforatum\n@remedy\t6\tRuta\tRuta graveolens\n"
        "@source\t1\tPeter Lesný: Poranenia\tLesný\t1\n"
        "@source\t2\tJana Kováčová: Úrazy hlavy\tKováčová\t1\n";
    s += Text(1, 1, "<b>Calendula officinalis</b>\n<color=255>Tržné rany a odreniny, ktoré sa zle hoja.</color> Bolesť je "
                    "neprimerane veľká. Rana sa čistí a hojí bez hnisania.\n");
    s += Text(2, 1, "<b>Symphytum officinale</b>\n<color=255>Zlomeniny, ktoré sa pomaly zrastajú.</color> Úder do oka "
                    "tupým predmetom. Pichľavá bolesť okostice.\n");
    s += Text(3, 1, "<b>Arnica montana</b>\n<color=255>Prvý liek po každom úraze.</color> Pocit dolámanosti. Pacient "
                    "tvrdí, že mu nič nie je. Po údere je hlava ťažká a bolí.\n");
    s += Text(4, 1, "<b>Bellis perennis</b>\nPoranenia hlbokých tkanív a prsníka. Následky námahy a prechladnutia po "
                    "prehriatí.\n");
    s += Text(5, 1, "<b>Hypericum perforatum</b>\n<color=255>Poranenia nervov, prstov a chrbtice.</color> Vystreľujúce "
                    "bolesti pozdĺž nervu.\n");
    s += Text(6, 1, "<b>Ruta graveolens</b>\nPomliaždenia okostice a šliach. Namáhané oči.\n");
    s += Text(3, 2, "<b>Arnica montana</b>\nOtras mozgu po páde. <color=255>Hlava horúca, telo studené.</color>\n");
    s += Text(5, 2, "<b>Hypericum perforatum</b>\nÚder do záhlavia a kostrče. Hlava bolí po páde na chrbát.\n");
    s += Text(6, 2, "<b>Ruta graveolens</b>\nHlava ťažká po čítaní pri slabom svetle.\n");
    return s;
}

std::string DescriptorPackSource() {
    std::string s =
        "@remedy\t10\tCham.\tChamomilla\n@remedy\t11\tCalc-p.\tCalcarea phosphorica\n@remedy\t12\tPuls.\tPulsatilla "
        "pratensis\n@remedy\t13\tBar-c.\tBaryta carbonica\n@source\t5\tMária Zelená: Detská prax\tZelená\t1\n";
    s += Text(10, 5, "<b>Chamomilla</b> pri prerezávaní zúbkov\n<color=255>Dieťa chce byť nosené na rukách.</color> "
                     "Jedno líčko červené, druhé bledé. Zelená hnačka ako sekaný špenát.\n");
    s += Text(11, 5, "<b>Calcarea phosphorica</b>\nBolesti rastu u štíhlych detí. Neskoré zatvorenie fontanely. "
                     "Dieťa je nespokojné a chce stále niekam ísť.\n");
    s += Text(12, 5, "<b>Pulsatilla pratensis</b>\n<color=255>Plačlivé, prítulné dieťa.</color> Zhoršenie v teplej "
                     "izbe. Žltozelený mierny výtok z nosa.\n");
    s += Text(13, 5, "<b>Baryta carbonica</b>\nPlaché dieťa, ktoré sa skrýva za mamu. Časté angíny so zväčšenými "
                     "mandľami.\n");
    return s;
}

void Stamp(const QString& path) {
    // QSaveFile replaces the target only on commit, so a failed open or a short write leaves an
    // older stamp as it was. Version 6 gives two bytes, "6" and a line break.
    QSaveFile f(path);
    const QByteArray v = QByteArray::number(kDemoVersion) + "\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(v) != v.size() || !f.commit())
        throw std::runtime_error("Unable to write " + path.toStdString());
}

}  // namespace

std::string DemoMainPackSource() {
    using galv::demo::kRemedies;
    std::string s;
    // A remedy's id is its row number plus one, and the text loop below counts the same way. Ids
    // 901 and 902 belong to the two general entries, so the table has to stay under 901 rows.
    for (size_t i = 0; i < galv::demo::kRemedyCount; ++i)
        s += "@remedy\t" + std::to_string(i + 1) + "\t" + kRemedies[i].Abbrev + "\t" + kRemedies[i].Name + "\n";
    s += "@remedy\t901\t#Úvod\tÚvod\n@remedy\t902\t#Abbreviations\tAbbreviations\n";
    s += "@source\t1\tEva Horáková: Praktická materia medica\tHoráková\t1\n"
         "@source\t2\tArthur Pemberton: Clinical Keynotes\tPemberton\t1\n"
         "@source\t3\tJana Kováčová: Polychresty\tKováčová\t1\n"
         "@source\t4\tInterné poznámky\tInterné\t0\n";
    s += "@font\t0\t2\tDejaVu Serif\t11\n@font\t1\t1\tDejaVu Sans\t12\n";
    s += "@label\t1\tHoráková – praktická MM\n";
    s += Text(901, 1,
              "<b><color=8388608>Úvod</color></b>\n"
              "Táto materia medica je ukážková. Texty sú napísané pre ukážku programu a nenahrádzajú odbornú "
              "literatúru.\n"
              "Každý liek má <b>charakteristiku</b>, <color=255>hlavné príznaky</color> a <i>modality</i>. Porovnania "
              "odkazujú na príbuzné lieky. Napríklad hlava: kedy bolí, čo ju zhoršuje a čo zlepšuje.\n");
    // Examples for the search: word forms, two words in one line and in different lines, English words.
    s += Text(901, 3,
              "<b>Ukážky hľadania</b>\n"
              "Hlava a noha v jednom riadku: hlava ťažká, noha studená.\n"
              "Hlavový nerv a bolehlava v ďalšom riadku.\n"
              "Noha osobitne v inom riadku. Headache and vertigo in English.\n");
    s += Text(902, 2, "<b>Abbreviations</b>\n<i>agg.</i> worse; <i>amel.</i> better. Keynotes are printed in colour.\n");
    // The two tables are read side by side by index, so the loop stops at the shorter one; a
    // remedy past its end is listed above but gets no text.
    const size_t n = std::min(galv::demo::kRemedyCount, demo::kMMRemedyCount);
    for (size_t i = 0; i < n; ++i) {
        const auto& r = kRemedies[i];
        const auto& m = demo::kMMRemedies[i];
        // Row i must name the same remedy in both tables, or texts would go to the wrong one: a
        // row added to one table needs its partner at the same place in the other. The std::string
        // is needed, as == on two char pointers compares addresses.
        if (std::string(r.Abbrev) != m.Abbrev) throw std::logic_error("demo materia medica out of step");
        // The remedy stays in the list written above, and its neighbours still name it as prev or
        // next.
        if (std::string(r.Abbrev) == kFolderOnlyRemedy) continue;
        const int id = static_cast<int>(i) + 1;
        // The neighbours wrap round the ends. With n = 5, row 0 has row 4 before it, and row 4 has
        // (4 + 1) % 5 = 0 after it; i - 1 on an unsigned 0 would run far past the table.
        const char* prev = kRemedies[i == 0 ? n - 1 : i - 1].Abbrev;
        const char* next = kRemedies[(i + 1) % n].Abbrev;
        std::string sk = "<b>" + std::string(r.Name) + "</b> (" + r.Abbrev + ")\n";
        sk += "<b>Charakteristika:</b> <color=255>" + std::string(m.KeynoteSk) +
              "</color> Liek treba zvážiť vždy, keď sa tieto príznaky objavia spolu. Menej výrazné príznaky "
              "rozhodnú medzi podobnými liekmi.\n";
        sk += "<b>Obraz:</b> V obraze lieku " + std::string(r.Abbrev) + " vynikajú tieto črty: " + Inside(m.KeynoteSk) +
              ". Odpoveď na liek býva rýchla, ak sedia aj modality.\n";
        sk += "<b>Modality:</b> <i>Horšie:</i> " + std::string(m.WorseSk) + ". <i>Lepšie:</i> " + m.BetterSk + ".\n";
        if (std::string(r.Abbrev) == "Bell.") sk += "<b>Hlava:</b> horúca, tvár červená, pulzujúca bolesť.\n";
        if (r.Polychrest)
            sk += "<b><color=32768>Polychrest</color></b> – ústredný liek so širokým pôsobením na celý organizmus.\n";
        // An abbreviation's own full stop also closes the sentence: "Arn." gets just the line
        // break, "Ruta" gets a stop as well. back() needs a non-empty abbreviation.
        sk += "<bg=14745599>Porovnaj:</bg> " + std::string(prev) + ", " + next + (std::string(next).back() == '.' ? "\n" : ".\n");
        s += Text(id, 1, sk);
        std::string en = "<b>" + Upper(r.Name) + "</b>\n";
        en += "<b>Keynote:</b> <color=8388608>" + std::string(m.KeynoteEn) +
              "</color> Think of it when the whole picture agrees.\n";
        en += "<b>Modalities:</b> <i>Worse</i> " + std::string(m.WorseEn) + ". <i>Better</i> " + m.BetterEn + ".\n";
        s += Text(id, 2, en);
        if (r.Polychrest) {
            s += Text(id, 3, "<b>" + std::string(r.Name) + "</b>\n<u>Kľúčové príznaky</u>: " + m.KeynoteSk + "\n" +
                                 "Ústredný liek konštitučnej praxe. Horšie: " + m.WorseSk + "; lepšie: " + m.BetterSk + ".\n" +
                                 (std::string(r.Abbrev) == "Bell." ? "Hlava horúca pri horúčke.\n" : ""));
        }
        // Rows 0, 17, 34 and so on, thus ids 1, 18, 35, get a note from source 4, unless the row
        // was skipped above.
        if (i % 17 == 0) s += Text(id, 4, "Interná poznámka k lieku " + std::string(r.Abbrev) + ". Nezobrazuje sa.\n");
    }
    return s;
}

// The prefix follows the pack kind: MM_ for the main pack, C_ for the folder pack, none under
// files/ for the descriptor pack. The text file is .zcd or .ZCD in the two compressed packs and
// .dat in the other; the capitals count where file names are case-sensitive.
QStringList DemoPackFileNames() {
    QStringList files = {"MM_PrimIndex.idx", "MM_SecIndex.idx", "MM_RemInfo.dat", "MM_SourceInfo.dat", "MM_Text.idx",
                         "MM_Text.zcd",      "MM_Words.idx",    "MM_Words_p.idx", "MM_Font.dat",       "MM_Labels.txt"};
    for (const char* f : {"C_PrimIndex.idx", "C_SecIndex.idx", "C_RemInfo.dat", "C_SourceInfo.dat", "C_Text.idx",
                          "C_Text.dat", "C_Words.idx", "C_Words_p.idx"})
        files << QStringLiteral("%1/%2").arg(kFolderPack, f);
    files << QStringLiteral("%1/%2").arg(kDescriptorPack, kDescriptorName);
    for (const char* f : {"PrimIndex.idx", "SecIndex.idx", "RemInfo.dat", "SourceInfo.dat", "Text.idx", "Text.ZCD",
                          "Words.idx", "Words_p.idx"})
        files << QStringLiteral("%1/files/%2").arg(kDescriptorPack, f);
    files << kDemoVersionFile << "InstallMM.000";
    return files;
}

void AddDemoPacks(const QString& folder) {
    TPackWriteOptions main;
    main.Kind = TPackKind::Main;
    main.Compressed = true;
    WritePack(ParsePackSource(DemoMainPackSource()), folder, main);
    TPackWriteOptions folderPack;
    folderPack.Kind = TPackKind::Folder;
    WritePack(ParsePackSource(FolderPackSource()), folder + '/' + kFolderPack, folderPack);
    TPackWriteOptions descriptor;
    descriptor.Kind = TPackKind::Descriptor;
    descriptor.Compressed = true;
    descriptor.MmdName = kDescriptorName;
    WritePack(ParsePackSource(DescriptorPackSource()), folder + '/' + kDescriptorPack, descriptor);
    Stamp(folder + '/' + kDemoVersionFile);
}

namespace {
QString Cfg(const QString& folder) { return folder + QStringLiteral("/galv.cfg"); }
}  // namespace

void RegisterDemoPacks(const QString& folder) {
    TIniFile ini(Cfg(folder));
    // The key 0 ties this name to the folder in the next section, so both entries must use the
    // same key.
    ini.WriteString(QStringLiteral("Custom Materia Medicae - names"), QStringLiteral("0"), QStringLiteral("Poranenia"));
    ini.WriteString(QStringLiteral("Custom Materia Medicae - folders"), QStringLiteral("0"),
                    QStringLiteral("\\MMPacks\\Poranenia\\"));
    ini.UpdateFile(Cfg(folder));
}

void AddDemoBrowserSettings(const QString& folder) {
    RegisterDemoPacks(folder);
    // Read only after the registration is on disk: an ini loaded earlier would lack those two
    // entries when it is written back.
    TIniFile ini(Cfg(folder));
    // Main pack sources 1 to 4 in their order, the folder pack's entries after them (so a trailing ',');
    // Kováčová (3) switched off, Horáková green and Pemberton maroon (0x00BBGGRR).
    const QString options = QStringLiteral("Search options");
    // Id, flag and colour belong together by position: the third flag, N, switches off id 3, and
    // -1 is the colour an entry has by default. LoadSourceSettings takes the list only if it names
    // each source of the pack once, so a source added to DemoMainPackSource needs its id here too;
    // without it all sources come back as used with colour -1.
    ini.WriteString(options, QStringLiteral("Search in MM"), QStringLiteral("1,2,3,4,"));
    ini.WriteString(options, QStringLiteral("Use materia medicas"), QStringLiteral("YYNY"));
    ini.WriteString(options, QStringLiteral("Colors in MM"), QStringLiteral("32768,128,-1,-1,"));
    const QString history = QStringLiteral("Search history");
    const char* const queries[] = {"bolesť hlavy", "úraz", "[Arn.; Calen.] rany"};
    for (int i = 0; i < 3; ++i) ini.WriteString(history, QString::number(i), QString::fromUtf8(queries[i]));
    ini.UpdateFile(Cfg(folder));
    // The line repeats the name and path that RegisterDemoPacks stores, so the two must change
    // together. As in Stamp, nothing is replaced unless the whole line was written.
    QSaveFile handOver(folder + QStringLiteral("/InstallMM.000"));
    const QByteArray line = "Poranenia;\\MMPacks\\Poranenia\\\r\n";
    if (!handOver.open(QIODevice::WriteOnly) || handOver.write(line) != line.size() || !handOver.commit())
        throw std::runtime_error("Unable to write " + handOver.fileName().toStdString());
}

}  // namespace galv::mm
