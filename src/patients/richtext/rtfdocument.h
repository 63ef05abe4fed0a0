#pragma once
// RTF to and from QTextDocument, for the rich edits of the patient window.
#include <string>
#include <string_view>

#include "patients/core/rtf.h"

class QTextDocument;

namespace galv {

// Replaces the document's content by the model.
void ModelToTextDocument(const TRtfDocument& model, QTextDocument& doc);
TRtfDocument TextDocumentToModel(const QTextDocument& doc);

void LoadRtf(QTextDocument& doc, std::string_view rtf);
std::string SaveRtf(const QTextDocument& doc);

}  // namespace galv
