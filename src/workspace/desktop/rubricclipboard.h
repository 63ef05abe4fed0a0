#pragma once
// The rubric clipboard: selected rubrics of a desktop travel, with their remedies, weights, filters
// and merge histories, as the text of a case file under a private MIME type, so that they can be
// pasted into any desktop, also of another running instance.
#include <QByteArray>
#include <QMimeData>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace galv {

class TDesktops;

inline constexpr const char* kRubricMimeType = "application/x-galvorine-rubrics";

// The selected rubrics of the current desktop; null when nothing is selected or a remedy is.
std::unique_ptr<QMimeData> CopyRubricsToMimeData(const TDesktops& desktops);
bool MimeDataHasRubrics(const QMimeData* data);
// Merges the rubrics into the current desktop (rubrics already there are skipped) and marks the
// case modified; false when the data holds no rubrics. A payload that is no case text raises
// ECaseFileError and changes nothing.
bool PasteRubricsFromMimeData(TDesktops& desktops, const QMimeData* data);

}  // namespace galv

namespace galv {

// Drag formats of the lists that feed a desktop. Rubrics: one "SymId<TAB>name" line each (UTF-8).
// Remedies: one remedy id per line; the browser's remedy list makes a new rubric of them, the other
// remedy lists (remedy window, synthetic materia medica, families) add them to the rubric dropped on.
inline constexpr const char* kRubricListMimeType = "application/x-galvorine-rubric-list";
inline constexpr const char* kBrowserRemediesMimeType = "application/x-galvorine-browser-remedies";
inline constexpr const char* kRemedyListMimeType = "application/x-galvorine-remedy-list";

struct TDraggedRubric {
    int32_t SymId = 0;
    std::string Name;  // code page 1250
};
QByteArray EncodeRubricList(const std::vector<TDraggedRubric>& rubrics);
std::vector<TDraggedRubric> DecodeRubricList(const QByteArray& data);
QByteArray EncodeRemedyList(const std::vector<int32_t>& remIds);
std::vector<int32_t> DecodeRemedyList(const QByteArray& data);

}  // namespace galv
