#pragma once
// The rubric clipboard: selected rubrics of a desktop travel, with their remedies, weights, filters
// and merge histories, as the text of a case file under a private MIME type, so that they can be
// pasted into any desktop, also of another running instance.
#include <QMimeData>
#include <memory>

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
