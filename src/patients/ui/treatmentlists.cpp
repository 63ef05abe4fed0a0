/*
 * Opens the shared editor for remedy types or remedy names and then brings the combo boxes in line
 * with the store. Both functions note the id of the selected entry first, let RunEditor work
 * modally, refill the list and look the entry up again by its current text. The id is needed
 * because the text itself may change in the editor.
 */
#include "patients/ui/treatmentlists.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <exception>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/edittypeform.h"
#include "toolkit/prompt.h"

namespace galv {

namespace {
// Clears first, as addItems appends. A Selected of -1 leaves no entry selected.
void Fill(QComboBox* combo, const TListContent& list) {
    combo->clear();
    combo->addItems(list.Items);
    combo->setCurrentIndex(list.Selected);
}

// The editor's run; a store failure is shown and the lists are restored all the same.
void RunEditor(TPatData& data, QWidget* parent, bool nameMode, int typeId) {
    // Catches failures while building or filling the form too, so the callers go on to refill
    // their lists in any case.
    try {
        TEditTypeForm form(data, parent);
        form.NameMode = nameMode;
        form.TypeId = typeId;
        form.setWindowTitle(Msg(nameMode ? MsgId::EtNamesCaption : MsgId::EtCaption));
        form.TypLiekuLabel->setText(Msg(nameMode ? MsgId::EtNameLabel : MsgId::EtTypeLabel));
        form.GroupBox2->setTitle(Msg(nameMode ? MsgId::EtNamesGroup : MsgId::EtTypesGroup));
        form.FillGrid();  // ends with the grid click
        form.exec();
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
}
}  // namespace

void EditRemedyTypes(TPatData& data, QComboBox* typeCombo, QWidget* parent) {
    const int typeId = typeCombo->currentIndex() < 0 ? -1 : data.GetTreatmentTypeId(typeCombo->currentText());
    RunEditor(data, parent, false, -1);
    Fill(typeCombo, data.FillTreatmentTypeCombo());
    // The fallback when the earlier type is gone or none was selected; a match below replaces it.
    if (typeCombo->count() > 0) typeCombo->setCurrentIndex(0);
    if (typeId == -1) return;
    // MatchFixedString alone ignores case, so the second flag keeps entries apart that differ only
    // in case.
    const int again = typeCombo->findText(data.GetTreatmentTypeText(typeId), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (again >= 0) typeCombo->setCurrentIndex(again);
}

void EditRemedyNames(TPatData& data, QComboBox* typeCombo, QComboBox* nameCombo, QWidget* parent) {
    if (typeCombo->currentIndex() < 0) {
        Prompt().Error(Msg(MsgId::EtChooseTypeFirst));
        return;
    }
    const int typeId = data.GetTreatmentTypeId(typeCombo->currentText());
    const int remedyId = nameCombo->currentIndex() < 0 ? -1 : data.GetRemedyId(typeId, nameCombo->currentText());
    RunEditor(data, parent, true, typeId);
    Fill(nameCombo, data.FillRemedyCombo(typeId));
    if (nameCombo->count() == 0) return;
    const QString name = remedyId == -1 ? QString() : data.GetRemedyName(remedyId);
    // findText gives -1 when nothing matches, so a remedy no longer listed leaves the box without
    // a selection, not on a wrong remedy.
    nameCombo->setCurrentIndex(name.isEmpty() ? -1 : nameCombo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

}  // namespace galv
