/*
 * Lets the user search patients, diagnoses and treatments for a word and lists the hits.
 * SearchButtonClick turns the widgets into search options, runs TPatSearch over the store given by
 * SetData and keeps the result in outcome_, from which it fills the tree. Each tree item carries
 * its index into outcome_.Results, so the tree and outcome_ must be replaced together. A double
 * click looks the hit up by that index, emits it with the condition of the same search, and closes
 * the dialog.
 */
#include "patients/ui/searchpmsform.h"

#include "patients/core/patsearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/formfont.h"
#include "storage/gui/plaintext.h"
#include "toolkit/icons.h"

namespace galv {

namespace {

// Builds a list of tickable entries, all ticked except the one at index unticked; the default -1
// matches no entry. The order of items is binding, because ticks() hands the states on by position
// alone.
QListWidget* checkList(QWidget* parent, const char* name, std::initializer_list<MsgId> items, int unticked = -1) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    int i = 0;
    for (MsgId id : items) {
        // Passing the list as parent also appends the item to it, so no addItem is needed.
        auto* item = new QListWidgetItem(Msg(id), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i++ == unticked ? Qt::Unchecked : Qt::Checked);
    }
    return list;
}

// Reads the first N check states by row. With fewer than N rows the rest stays false, and rows
// past N are ignored, so N has to match the number of entries given to checkList.
template <size_t N>
std::array<bool, N> ticks(QListWidget* list) {
    std::array<bool, N> out{};
    for (size_t i = 0; i < N && static_cast<int>(i) < list->count(); ++i)
        out[i] = list->item(static_cast<int>(i))->checkState() == Qt::Checked;
    return out;
}

}  // namespace

TSearchPMSForm::TSearchPMSForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SearchPMSForm"));
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::SrcCaption));
    resize(640, 520);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 6);

    SearchGroup = new QGroupBox(Msg(MsgId::SrcGroup), this);
    auto* g = new QGridLayout(SearchGroup);
    Label1 = new QLabel(Msg(MsgId::SrcWord), SearchGroup);
    SearchEdit = new QLineEdit(SearchGroup);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    AcceptCp1250Only(SearchEdit);  // the records are searched in code page 1250
    SearchButton = new QPushButton(TIcons::Icon(TIcon::Search), Msg(MsgId::SrcSearchButton), SearchGroup);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    SearchButton->setDefault(true);
    g->addWidget(Label1, 0, 0);
    g->addWidget(SearchEdit, 0, 1, 1, 2);
    g->addWidget(SearchButton, 0, 3);
    PatientsCheckBox = new QCheckBox(Msg(MsgId::SrcPatients), SearchGroup);
    PatientsCheckBox->setObjectName(QStringLiteral("PatientsCheckBox"));
    DiagnosisCheckBox = new QCheckBox(Msg(MsgId::SrcDiagnoses), SearchGroup);
    DiagnosisCheckBox->setObjectName(QStringLiteral("DiagnosisCheckBox"));
    TreatmentCheckBox = new QCheckBox(Msg(MsgId::SrcTreatments), SearchGroup);
    TreatmentCheckBox->setObjectName(QStringLiteral("TreatmentCheckBox"));
    for (QCheckBox* c : {PatientsCheckBox, DiagnosisCheckBox, TreatmentCheckBox}) c->setChecked(true);
    PatientsCheckList = checkList(SearchGroup, "PatientsCheckList",
                                  {MsgId::SrcPName, MsgId::SrcPAddress, MsgId::SrcPComment, MsgId::SrcPPhones, MsgId::SrcPEmail});
    // The 4 at the end is the index of the entry that starts unticked: the fifth and last,
    // SrcDObjectContents.
    DiagnosisCheckList = checkList(SearchGroup, "DiagnosisCheckList",
                                   {MsgId::SrcDDescription, MsgId::SrcDDetails, MsgId::SrcDObjectDescriptions,
                                    MsgId::SrcDObjectComments, MsgId::SrcDObjectContents},
                                   4);
    TreatmentCheckList = checkList(SearchGroup, "TreatmentCheckList",
                                   {MsgId::SrcTType, MsgId::SrcTName, MsgId::SrcTDosage, MsgId::SrcTNotes});
    g->addWidget(PatientsCheckBox, 1, 0, 1, 2);
    g->addWidget(DiagnosisCheckBox, 1, 2);
    g->addWidget(TreatmentCheckBox, 1, 3);
    g->addWidget(PatientsCheckList, 2, 0, 1, 2);
    g->addWidget(DiagnosisCheckList, 2, 2);
    g->addWidget(TreatmentCheckList, 2, 3);
    for (QListWidget* l : {PatientsCheckList, DiagnosisCheckList, TreatmentCheckList}) l->setFixedHeight(104);
    AllPatientsCheckBox = new QCheckBox(Msg(MsgId::SrcAllPatients), SearchGroup);
    AllPatientsCheckBox->setObjectName(QStringLiteral("AllPatientsCheckBox"));
    AllPatientsCheckBox->setChecked(true);
    g->addWidget(AllPatientsCheckBox, 3, 0, 1, 4);
    top->addWidget(SearchGroup);

    ResultsTree = new QTreeWidget(this);
    ResultsTree->setObjectName(QStringLiteral("ResultsTree"));
    ResultsTree->setHeaderLabels({Msg(MsgId::SrcColName), Msg(MsgId::SrcColDescription)});
    ResultsTree->setColumnWidth(0, 300);
    ResultsTree->setColumnWidth(1, 300);
    // The hits are all top-level items, so there are no branches to open or close.
    ResultsTree->setRootIsDecorated(false);
    top->addWidget(ResultsTree, 1);
    auto* bottom = new QHBoxLayout;
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ShowPlainText(Label2);
    SearchProgressBar = new QProgressBar(this);
    SearchProgressBar->setObjectName(QStringLiteral("SearchProgressBar"));
    bottom->addWidget(Label2, 1);
    bottom->addWidget(SearchProgressBar, 1);
    top->addLayout(bottom);

    // The patients box is not connected, as updateAllPatients depends on the other two boxes only.
    connect(DiagnosisCheckBox, &QCheckBox::toggled, this, &TSearchPMSForm::updateAllPatients);
    connect(TreatmentCheckBox, &QCheckBox::toggled, this, &TSearchPMSForm::updateAllPatients);
    connect(SearchButton, &QPushButton::clicked, this, &TSearchPMSForm::SearchButtonClick);
    connect(SearchEdit, &QLineEdit::returnPressed, this, &TSearchPMSForm::SearchButtonClick);
    connect(ResultsTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ResultsTreeDblClick(item); });
}

// The store is kept as a plain pointer and not owned, so it has to outlive its use here. With a
// null store a search runs through and finds nothing; without the function no person counts as
// selected.
void TSearchPMSForm::SetData(TPatData* data, std::function<int()> selectedPersonId) {
    data_ = data;
    selectedPersonId_ = std::move(selectedPersonId);
}

// The choice between all patients and one can be changed only while diagnoses or treatments are
// searched. Disabling the box leaves its tick as it was.
void TSearchPMSForm::updateAllPatients() {
    AllPatientsCheckBox->setEnabled(DiagnosisCheckBox->isChecked() || TreatmentCheckBox->isChecked());
}

void TSearchPMSForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;  // restored from the taskbar: a search may be running
    SearchProgressBar->hide();
    // Setting the focus has no effect on a disabled widget, hence the test.
    if (SearchEdit->isEnabled()) SearchEdit->setFocus();
}

// Runs in the calling thread from start to end: it resets the earlier result, counts the items for
// the progress bar, searches, and builds the tree from outcome_. The wait cursor set here is taken
// off again near the end, so a return added in between would have to restore it as well.
void TSearchPMSForm::SearchButtonClick() {
    const QString word = SearchEdit->text().trimmed();
    // Writes the trimmed word back, so the field shows what is really searched for.
    SearchEdit->setText(word);
    // Kept with the result: a later change of the search field must not alter the condition that
    // goes out with these hits.
    condition_ = patsearch::MakeCondition(word);
    // Emptied before the search, so that a missing store or an exception leaves no hits of the
    // previous word behind.
    outcome_ = {};
    const bool all = AllPatientsCheckBox->isChecked();
    // The function is asked at each search, so the person is the one selected now, not the one at
    // the time of SetData.
    const int persId = all ? -1 : (selectedPersonId_ ? selectedPersonId_() : -1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SearchProgressBar->show();
    Label2->setText(Msg(MsgId::SrcRunning));
    ResultsTree->clear();
    try {
        if (data_) {
            TPatSearch search(*data_);
            SearchProgressBar->setValue(0);
            // At least 1, because a QProgressBar whose minimum and maximum are both 0 turns into a
            // busy indicator.
            SearchProgressBar->setMaximum(std::max(1, search.CountSearchItems(PatientsCheckBox->isChecked(),
                                                                             DiagnosisCheckBox->isChecked(), persId, all,
                                                                             TreatmentCheckBox->isChecked())));
            int step = 0;
            // Captures step by reference; step and search live in the same block, so the callback
            // does not outlive the counter.
            search.OnStep = [&] {
                // Repainting on every row would cost more than the search itself.
                if (++step % 64 == 0) {
                    // Held at the maximum in case the search takes more steps than were counted:
                    // with a maximum of 100, step 128 shows 100.
                    SearchProgressBar->setValue(std::min(step, SearchProgressBar->maximum()));
                    // The search blocks the event loop, so the bar has to be drawn at once;
                    // update() would only queue the painting.
                    SearchProgressBar->repaint();
                }
            };
            TSearchOptions o;
            o.Persons = PatientsCheckBox->isChecked();
            o.Diagnoses = DiagnosisCheckBox->isChecked();
            o.Treatments = TreatmentCheckBox->isChecked();
            // The template arguments 5, 5 and 4 are the entry counts of the three lists built in
            // the constructor; a new entry there needs a new count here.
            o.PersonItems = ticks<5>(PatientsCheckList);
            o.DiagnosisItems = ticks<5>(DiagnosisCheckList);
            o.TreatmentItems = ticks<4>(TreatmentCheckList);
            o.PersId = persId;
            outcome_ = search.Run(word, o);
        }
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    // Indexed by r.Kind below, so the order must follow the numeric values of the result kinds.
    static const TIcon icons[] = {TIcon::Person, TIcon::Diagnosis, TIcon::Treatment};
    for (size_t i = 0; i < outcome_.Results.size(); ++i) {
        const TSearchResultRec& r = outcome_.Results[i];
        auto* item = new QTreeWidgetItem(ResultsTree, QStringList{r.NameText, r.DescriptionText});
        item->setIcon(0, TIcons::Icon(icons[r.Kind]));
        // The item's link to its record. It holds until the next search, which clears the tree
        // along with outcome_.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        // Each person hit takes over as the current item, so after the loop the last one is
        // current; without person hits none is set here.
        if (r.Kind == TSearchResultRec::Person) ResultsTree->setCurrentItem(item);
    }
    // With 2 persons, 5 diagnoses and 1 treatment the label ends in "(2 - 5 - 1)".
    Label2->setText(Msg(MsgId::SrcTotal) + QStringLiteral(" (%1 - %2 - %3)")
                                               .arg(outcome_.Persons)
                                               .arg(outcome_.Diagnoses)
                                               .arg(outcome_.Treatments));
    SearchProgressBar->hide();
    // Restored before the message below, which would otherwise stand under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (outcome_.Persons + outcome_.Diagnoses + outcome_.Treatments == 0)
        Prompt().Information(Msg(MsgId::SrcNoHits1) + QLatin1Char('\n') + Msg(MsgId::SrcNoHits2));
}

void TSearchPMSForm::ResultsTreeDblClick(QTreeWidgetItem* item) {
    if (!item) return;
    const int i = item->data(0, Qt::UserRole).toInt();
    // An item without stored data gives 0 from toInt(), so the upper bound matters as well when
    // there are no results.
    if (i < 0 || i >= static_cast<int>(outcome_.Results.size())) return;
    // A copy, not a reference: a receiver of the signal may start another search, which replaces
    // outcome_.
    const TSearchResultRec hit = outcome_.Results[static_cast<size_t>(i)];
    emit ResultChosen(hit, condition_);
    close();
}

}  // namespace galv
