#pragma once
// The patient search dialog: the word, the fields to search in, all patients or the selected one, and
// the hits in a tree. A double click hands the hit to the patient window (ResultChosen) and closes.
// Created by the main block after the symptom-remedy window; the patient window calls SetData.
#include <QDialog>
#include <functional>

#include "patients/core/patsearch_types.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace galv {

class TPatData;

class TSearchPMSForm : public QDialog {
    Q_OBJECT
public:
    explicit TSearchPMSForm(QWidget* owner = nullptr);

    // The store searched and how to learn the patient window's selected person (-1: none).
    void SetData(TPatData* data, std::function<int()> selectedPersonId = {});
    const TSearchOutcome& Outcome() const { return outcome_; }

    QGroupBox* SearchGroup = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QCheckBox* PatientsCheckBox = nullptr;
    QCheckBox* DiagnosisCheckBox = nullptr;
    QCheckBox* TreatmentCheckBox = nullptr;
    QListWidget* PatientsCheckList = nullptr;
    QListWidget* DiagnosisCheckList = nullptr;
    QListWidget* TreatmentCheckList = nullptr;
    QCheckBox* AllPatientsCheckBox = nullptr;
    QPushButton* SearchButton = nullptr;
    QTreeWidget* ResultsTree = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* SearchProgressBar = nullptr;

    void SearchButtonClick();
    void ResultsTreeDblClick(QTreeWidgetItem* item);

signals:
    // A hit chosen by a double click, with the condition to mark its fields by.
    void ResultChosen(const galv::TSearchResultRec& hit, const galv::TCondition& condition);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void updateAllPatients();
    TPatData* data_ = nullptr;
    std::function<int()> selectedPersonId_;
    TCondition condition_;
    TSearchOutcome outcome_;
};

}  // namespace galv
