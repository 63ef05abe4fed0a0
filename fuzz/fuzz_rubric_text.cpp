// libFuzzer target: the text builders of rubric details and remedy relations over arbitrary rows:
// remedies with any grade and abbreviations with markup characters, notes of any length and bytes,
// remedy lists with numbers outside the catalogue.
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "workspace/core/remedyrelations.h"
#include "workspace/core/rubricdetails.h"

namespace {

// A text of up to max bytes, its length taken from the input first.
struct TReader : galvfuzz::TInput {
    std::string Text(size_t max) { return Bytes(Byte() % (max + 1)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TReader in{{data, size}};
    QStringList abbrevs{QString()};
    const int remedies = 1 + in.Byte() % 40;
    for (int i = 1; i <= remedies; ++i) abbrevs << QString::fromLatin1(in.Text(12).c_str());

    std::vector<galv::TRemedyGradeRow> rows;
    const int rowCount = in.Byte();
    int shown = 0;
    for (int i = 0; i < rowCount && in.n > 0; ++i) {
        galv::TRemedyGradeRow r{static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()) % 7};
        if (r.Grade >= 1 && r.Grade <= 4 && r.RemId >= 1 && r.RemId < abbrevs.size() && !abbrevs[r.RemId].isEmpty())
            ++shown;
        rows.push_back(r);
    }
    const int perLine = in.Byte() % 12;
    const QString html = galv::RubricRemediesHtml(rows, abbrevs, in.Byte() & 1, perLine);
    // Every shown remedy opens one font tag (abbreviations cannot, their '<' is escaped), and the line
    // breaks follow the shown remedies only.
    if (html.count(QStringLiteral("<FONT")) != shown) __builtin_trap();
    const int breaks = perLine > 0 && shown > 0 ? (shown - 1) / perLine : 0;
    if (html.count(QStringLiteral("<br>")) != breaks) __builtin_trap();
    if (shown == 0 && !html.isEmpty()) __builtin_trap();

    std::vector<int32_t> list;
    const int listCount = in.Byte();
    for (int i = 0; i < listCount && in.n > 0; ++i) list.push_back(static_cast<int8_t>(in.Byte()));
    (void)galv::RemedyListToHtml(list, abbrevs);

    std::vector<galv::TNoteRow> notes;
    const int noteCount = in.Byte() % 5;
    for (int i = 0; i < noteCount; ++i) notes.push_back({in.Text(20), in.Text(250)});
    const std::string note = galv::RubricNoteText(notes);
    size_t plain = 0;
    for (const auto& r : notes) plain += r.Note.size() + (r.Phrase.empty() ? 0 : r.Phrase.size() + 7);
    if (note.size() > plain + 4 * notes.size() + notes.size()) __builtin_trap();
    return 0;
}
