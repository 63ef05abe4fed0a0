/*
 * Keeps a settings file in memory as its original lines, grouped under their section headers, so
 * that untouched text can be written back as it was read. Lookups find the section, then the key
 * in it, and the typed readers and writers all go through the text value. A changed or added line
 * is marked dirty, and only such lines are rebuilt from key and value on output. Changes reach the
 * disk only through UpdateFile.
 */
#include "storage/base/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <stdexcept>

#include "storage/base/codepage.h"

namespace galv {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Blanks and control characters around keys and values do not count (a stray CR before the line
// end included), as the platform's trimming had it.
using cp1250::trimmed;

// A written text stays on its line: a line break inside it (a file name may hold one) would start
// a key or a section of its own.
QString oneLine(QString s) {
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

}  // namespace

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {
    QFile f(fileName_);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        QByteArray data = f.readAll();
        parse(std::string(data.constData(), static_cast<size_t>(data.size())));
    }
}

TIniFile TIniFile::FromBytes(const std::string& bytes) {
    TIniFile ini;
    ini.parse(bytes);
    return ini;
}

void TIniFile::parse(const std::string& bytes) {
    preamble_.clear();
    sections_.clear();
    // New lines take the line end most lines of the file have (CR LF when as many have each), so
    // that a file read back after a save gets the same line ends for its rewritten lines again.
    size_t crlf = 0, lf = 0;
    // A line feed at index 0 has no byte before it to look at, hence the test of i.
    for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
        ++(i > 0 && bytes[i - 1] == '\r' ? crlf : lf);
    // A file without any line end keeps the CR LF default.
    if (lf > crlf) eol_ = "\n";
    size_t pos = 0;
    // Text ending in a line feed leaves pos at the size, so no extra empty line is made after it.
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        size_t end = nl == std::string::npos ? bytes.size() : nl;
        std::string raw = bytes.substr(pos, end - pos);
        // Each line keeps its own end, so a file with mixed line ends is written back as it was.
        std::string eol = nl == std::string::npos ? "" : "\n";
        // A CR belongs to the line end only before a line feed; on an unterminated last line it
        // stays in raw.
        if (!eol.empty() && !raw.empty() && raw.back() == '\r') {
            raw.pop_back();
            eol = "\r\n";
        }
        pos = nl == std::string::npos ? bytes.size() : nl + 1;

        std::string t = trimmed(raw);
        // Text after the ']' is no part of the name but survives in rawHeader. Without a ']' the
        // line is treated as an ordinary one, so "[a=b" becomes the key "[a".
        if (t.size() >= 2 && t.front() == '[') {
            size_t close = t.find(']');
            if (close != std::string::npos) {
                Section s;
                s.rawHeader = raw;
                s.headerEol = eol;
                s.name = cp1250::toUnicode(trimmed(t.substr(1, close - 1)));
                sections_.push_back(std::move(s));
                continue;
            }
        }
        Line line;
        line.raw = raw;
        line.eol = eol;
        // The first '=' splits the line: "a=b=c" is key "a" with value "b=c". Lines that get no
        // key stay invisible to lookups but are still written back.
        size_t eq = raw.find('=');
        if (eq != std::string::npos && !t.empty() && t[0] != ';') {
            line.key = cp1250::toUnicode(trimmed(raw.substr(0, eq)));
            line.value = cp1250::toUnicode(trimmed(raw.substr(eq + 1)));
        }
        (sections_.empty() ? preamble_ : sections_.back().lines).push_back(std::move(line));
    }
}

// With several sections of one name the first one wins. The pointer holds only until sections_
// changes, as adding a section may move them all.
TIniFile::Section* TIniFile::find(const QString& section) {
    for (auto& s : sections_)
        if (sameName(s.name, section)) return &s;
    return nullptr;
}

const TIniFile::Section* TIniFile::find(const QString& section) const {
    for (const auto& s : sections_)
        if (sameName(s.name, section)) return &s;
    return nullptr;
}

const TIniFile::Line* TIniFile::findLine(const QString& section, const QString& key) const {
    const Section* s = find(section);
    if (!s) return nullptr;
    for (const auto& l : s->lines)
        if (!l.key.isEmpty() && sameName(l.key, key)) return &l;
    return nullptr;
}

bool TIniFile::SectionExists(const QString& section) const { return find(section) != nullptr; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return findLine(section, key) != nullptr;
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const {
    const Line* l = findLine(section, key);
    if (!l) return std::nullopt;
    return l->value;
}

// The default stands in for a missing key only; a line "Key=" gives an empty string.
QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    auto v = Value(section, key);
    return v ? *v : def;
}

// "$1F" and "0x1F" both give 31. A number outside the range of int fails the conversion and gives
// no value, so it is not cut down to fit.
std::optional<int> TIniFile::TextToInteger(const QString& text) {
    QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith('$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith("0x", Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<double> TIniFile::TextToFloat(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // "1,5" is read as 1.5, but "1.234,5" becomes "1.234.5" and is refused: thousands separators
    // are not understood.
    t.replace(',', '.');
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString TIniFile::FloatToText(double v) {
    // A value needing more than 15 digits comes back rounded. 1e-7 first prints as "1e-07" and
    // leaves as "1E-7"; 0.5 has no exponent and stays "0.5".
    QString s = QString::number(v, 'g', 15);
    // The platform writes exponents as E+NN without leading zeros; keep plain numbers plain.
    if (s.contains('e')) {
        qsizetype e = s.indexOf('e');
        QString mant = s.left(e);
        int exp = s.mid(e + 1).toInt();
        s = mant + "E" + (exp >= 0 ? "+" : "-") + QString::number(std::abs(exp));
    }
    return s;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    auto v = Value(section, key);
    if (!v) return def;
    auto n = TextToInteger(*v);
    return n ? *n : def;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const {
    auto v = Value(section, key);
    if (!v) return def;
    auto n = TextToFloat(*v);
    return n ? *n : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    auto v = Value(section, key);
    if (!v) return def;
    QString t = v->trimmed();
    if (sameName(t, "true") || t == "1") return true;
    if (sameName(t, "false") || t == "0") return false;
    // Other integers count as true unless zero, so "2" and "$1" are true; a word such as "yes"
    // gives the default.
    auto n = TextToInteger(t);
    return n ? *n != 0 : def;
}

void TIniFile::WriteString(const QString& sectionName, const QString& keyName, const QString& valueText) {
    // The names are flattened before the search, so a second write with the same line break in a
    // name finds the entry made by the first.
    const QString section = oneLine(sectionName), key = oneLine(keyName), value = oneLine(valueText);
    Section* s = find(section);
    if (!s) {
        Section ns;
        ns.name = section;
        ns.rawHeader = "[" + cp1250::fromUnicode(section) + "]";
        ns.headerEol = eol_;
        sections_.push_back(std::move(ns));
        // The pointer is taken after the push, which may have moved the sections.
        s = &sections_.back();
    }
    for (auto& l : s->lines) {
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            // An equal value leaves the line clean, so "Key = 5" keeps its spacing when 5 is
            // written again. A changed line keeps the key's existing spelling.
            if (l.value != value) {
                l.value = value;
                l.dirty = true;
            }
            return;
        }
    }
    Line l;
    l.key = key;
    l.value = value;
    l.eol = eol_;
    l.dirty = true;
    // New keys go after the last key of the section, before any trailing blank lines.
    auto it = s->lines.end();
    // With "A=1" and two blank lines, the new key lands right after "A=1". Added lines have an
    // empty raw too, so key and dirty tell them from blank ones; a comment has text in raw and
    // stops the search.
    while (it != s->lines.begin() && trimmed(std::prev(it)->raw).empty() && std::prev(it)->key.isEmpty() &&
           !std::prev(it)->dirty)
        --it;
    s->lines.insert(it, std::move(l));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value) {
    WriteString(section, key, FloatToText(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    Section* s = find(section);
    if (!s) return;
    // All lines with the key go, not just the first, or a later duplicate would become the value
    // that lookups find.
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.isEmpty() && sameName(l.key, key); });
}

void TIniFile::EraseSection(const QString& section) {
    // Every section of that name goes, together with the comments and blank lines inside it.
    std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, section); });
}

QStringList TIniFile::Sections() const {
    QStringList out;
    for (const auto& s : sections_) out << s.name;
    return out;
}

QStringList TIniFile::Keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section))
        for (const auto& l : s->lines)
            if (!l.key.isEmpty()) out << l.key;
    return out;
}

std::string TIniFile::ToBytes() const {
    std::string out;
    // A line's end is written once another line follows: a last line read without one may then
    // need one after all.
    std::string pendingEol, lastEol;
    // If "A=1" was the unterminated last line and "B=2" is added, the end held back for "A=1" is
    // eol_, so the two do not run together.
    auto put = [&](const std::string& text, const std::string& eol) {
        out += pendingEol;
        out += text;
        pendingEol = eol.empty() ? eol_ : eol;
        lastEol = eol;
    };
    auto putLine = [&](const Line& l) {
        // A rebuilt line has no blanks around the '=', whatever the old one had.
        put(l.dirty ? cp1250::fromUnicode(l.key) + "=" + cp1250::fromUnicode(l.value) : l.raw, l.eol);
    };
    for (const auto& l : preamble_) putLine(l);
    for (const auto& s : sections_) {
        put(s.rawHeader, s.headerEol);
        for (const auto& l : s.lines) putLine(l);
    }
    // The last line gets its own end, not the substitute, so a file that had no final line end
    // still has none when nothing was added after it.
    out += lastEol;
    return out;
}

// Needs a file name from the constructor; an object made by FromBytes has none and must use the
// other overload.
void TIniFile::UpdateFile() const { UpdateFile(fileName_); }

void TIniFile::UpdateFile(const QString& fileName) const {
    std::string bytes = ToBytes();
    QSaveFile f(fileName);
    // Until commit succeeds the old file stays as it was: QSaveFile drops its temporary file when
    // destroyed without a commit.
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) || !f.commit())
        throw std::runtime_error("Unable to write to " + QDir::toNativeSeparators(fileName).toStdString());
}

}  // namespace galv
