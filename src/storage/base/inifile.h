#pragma once
// Settings file in the INI layout: "[Section]" lines followed by "Key=Value" lines.
// Sections and keys compare without regard to case; everything this program does not touch
// (other sections, other keys, comments, blank lines) is written back byte for byte, in order.
// The file is code page 1250 on disk; the API speaks QString.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace galv {

class TIniFile {
public:
    TIniFile() = default;
    // Reads the file when it exists; a missing file is an empty one.
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return fileName_; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    // A decimal number (or $hex as the platform also took); anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    // Accepts ',' and '.' as the decimal separator, whatever the locale.
    double ReadFloat(const QString& section, const QString& key, double def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;

    // Replaces the value in place, or appends the key at the end of its section
    // (the section is appended at the end of the file when it does not exist).
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    // Writes the whole file to a temporary file beside it and renames it over the old one.
    // Throws std::runtime_error "Unable to write to <file>" on failure.
    void UpdateFile() const;
    void UpdateFile(const QString& fileName) const;

    // Text form, for tests and for files read from memory.
    static TIniFile FromBytes(const std::string& bytes);
    std::string ToBytes() const;

    // The float text used when writing: up to 15 significant digits, '.' as the separator.
    static QString FloatToText(double v);
    static std::optional<double> TextToFloat(const QString& text);
    static std::optional<int> TextToInteger(const QString& text);

private:
    struct Line {
        std::string raw;     // the line as read, without its end of line
        std::string eol;     // its end of line as read ("" for new lines and a last line without one)
        QString key;         // empty for comments, blank lines and other text
        QString value;
        bool dirty = false;  // rewritten from key and value
    };
    struct Section {
        std::string rawHeader;  // "[name]" as read
        std::string headerEol;
        QString name;
        std::vector<Line> lines;
    };
    void parse(const std::string& bytes);
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    const Line* findLine(const QString& section, const QString& key) const;

    QString fileName_;
    std::vector<Line> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    std::string eol_ = "\r\n";  // for new lines: the file's own line end
};

}  // namespace galv
