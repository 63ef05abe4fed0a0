#pragma once
// Connects the patient window's export, import and search commands to the export dialog, the
// exchange-file import and the search window, which the main block creates beside it.
namespace galv {

class TExportDataForm;
class TPatManForm;
class TSearchPMSForm;

void WirePatientExchange(TPatManForm& patMan, TExportDataForm& exportForm, TSearchPMSForm& searchForm);

}  // namespace galv
