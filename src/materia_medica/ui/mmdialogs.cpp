/*
 * Builds the browser's three small dialogs, turns what is picked in them into query text, and
 * restores or stores window places. The suggestions dialog and the remedy picker keep their
 * outcome in fields that the caller reads after they close. The found-words window has no such
 * outcome: its buttons read and write the query through two callbacks set by its owner. The
 * functions that compose queries work on strings alone and touch no widget.
 */
#include "materia_medica/ui/mmdialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ground/messages/messages.h"
#include "materia_medica/engine/mmcollation.h"
#include "toolkit/icons.h"
#include "storage/gui/formfont.h"
#include "storage/gui/plaintext.h"
#include "storage/gui/windowplace.h"

namespace galv::mm {

void ApplyWindowRect(QWidget* window, const TWindowRectRec& r) {
    if (r.Stored()) {
        // For a maximised record only the state is set; the stored numbers are not applied.
        if (r.Maximized) {
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
            return;
        }
        QRect g(r.Left, r.Top, r.Width, r.Height);
        // Any overlap with a screen's available area is enough to keep the place. With a screen
        // starting at 0, a window at left -180 and 200 wide still shows 20 pixels and stays,
        // provided it also overlaps vertically. Otherwise only the corner moves, to the primary
        // screen's top left, and the size is kept.
        bool onScreen = false;
        for (QScreen* s : QGuiApplication::screens()) onScreen = onScreen || s->availableGeometry().intersects(g);
        if (!onScreen && QGuiApplication::primaryScreen())
            g.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        window->setGeometry(g);
    } else if (window->parentWidget()) {
        // Centred on the main window: the outermost owner (the browser's own owner when it has one).
        QWidget* owner = window->parentWidget()->window();
        while (owner->parentWidget()) owner = owner->parentWidget()->window();
        CentreOn(window, owner);
    }
}

void StoreWindowRect(const QWidget* window, TMMBrowserSettings& settings, int slot) {
    // While the window is maximised, normalGeometry gives the rectangle it returns to; the plain
    // geometry would store the full screen size as the window's own.
    const QRect g = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    // The arguments run left, maximised, height, width, top, which is not the order of a QRect.
    settings.SetWindowRect(slot, g.left(), window->isMaximized(), g.height(), g.width(), g.top());
}

// ---- word suggestions ----

TSuggestionsForm::TSuggestionsForm(QWidget* parent) : QDialog(parent) {
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::MmdSuggestCaption));
    Label1 = new QLabel(Msg(MsgId::MmdSuggestWord), this);
    statictext1 = new QLabel(this);
    QFont bold = statictext1->font();
    bold.setBold(true);
    statictext1->setFont(bold);
    statictext1->setStyleSheet(QStringLiteral("color: blue"));
    Label3 = new QLabel(Msg(MsgId::MmdSuggestNotFound), this);
    Label2 = new QLabel(Msg(MsgId::MmdSuggestDidYouMean), this);
    ShowPlainText(statictext1);  // the word as the user typed it
    ListBox1 = new QListWidget(this);
    BitBtn1 = new QPushButton(Msg(MsgId::MmdOk), this);
    BitBtn2 = new QPushButton(Msg(MsgId::MmdCancel), this);
    BitBtn1->setDefault(true);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(Label1);
    top->addSpacing(6);
    top->addWidget(statictext1);
    top->addSpacing(10);  // the "not found" text 10 pixels after the word, however long it is
    top->addWidget(Label3);
    top->addStretch();
    auto* mid = new QHBoxLayout;
    mid->addWidget(Label2, 0, Qt::AlignTop);
    mid->addWidget(ListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(mid, 1);
    all->addLayout(buttons);
    resize(287, 152);

    // The flag is set before accept() closes the dialog. Choose relies on it because a dialog
    // driven through its run argument gives back no exec() result.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        FAccepted = true;
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        FAccepted = true;
        accept();
    });
}

void TSuggestionsForm::SetWord(const QString& word) {
    FWord = word;
    statictext1->setText(word);  // before the layout places the text after it
}

void TSuggestionsForm::showEvent(QShowEvent* e) {
    statictext1->setText(FWord);
    // A row is made current before the list gets the focus, so a suggestion is chosen from the
    // start.
    if (ListBox1->count() > 0 && !ListBox1->currentItem()) ListBox1->setCurrentRow(0);
    ListBox1->setFocus();
    QDialog::showEvent(e);
}

// accept() and reject() both end here, so the choice is recorded however the dialog is closed. An
// empty list gives an empty string.
void TSuggestionsForm::done(int r) {
    if (ListBox1->count() > 0 && !ListBox1->currentItem()) ListBox1->setCurrentRow(0);
    FChosen = ListBox1->currentItem() ? ListBox1->currentItem()->text() : QString();
    QDialog::done(r);
}

bool TSuggestionsForm::Choose(QWidget* parent, const QString& word, const QStringList& suggestions, QString& chosen,
                              const std::function<void(TSuggestionsForm&)>& run) {
    // Without suggestions no dialog appears. The caller's chosen string is written only after
    // acceptance, so it keeps its value on both false returns.
    if (suggestions.isEmpty()) return false;
    TSuggestionsForm form(parent);
    form.SetWord(word);
    form.ListBox1->addItems(suggestions);
    // A run function replaces exec() and has to finish the dialog itself, for instance by clicking
    // a button; otherwise Accepted() stays false and the choice is ignored.
    if (run) run(form);
    else form.exec();
    if (!form.Accepted()) return false;
    chosen = form.Chosen();
    return true;
}

// ---- remedy picker ----

TSelectRemedyForm::TSelectRemedyForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Msg(MsgId::MmdPickerCaption));
    Label3 = new QLabel(this);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label3->setStyleSheet(QStringLiteral("color: blue"));
    Label1 = new QLabel(Msg(MsgId::MmdPickerNotRecognised), this);
    Label2 = new QLabel(Msg(MsgId::MmdPickerChoose), this);
    ShowPlainText(Label3);  // a remedy name as the query gave it
    SelectRemedyTree = new QTreeWidget(this);
    SelectRemedyTree->setHeaderHidden(true);
    SelectRemedyTree->setRootIsDecorated(false);
    SelectRemedyTree->setColumnCount(1);
    OKButton = new QPushButton(Msg(MsgId::MmdPickerOk), this);
    CancelButton = new QPushButton(Msg(MsgId::MmdPickerCancel), this);
    OKButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Label3);
    all->addWidget(Label1);
    all->addWidget(Label2);
    all->addWidget(SelectRemedyTree, 1);
    all->addLayout(buttons);
    resize(300, 400);

    connect(SelectRemedyTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item is null when the tree loses its current node; the last id is then kept.
        if (item) FChosenId = item->data(0, Qt::UserRole).toInt();
    });
    // selectedItems() does not promise the order of picking, so the order is kept here: deselected
    // items drop out, new ones go to the end. Picking C, then A gives C, A; deselecting C and
    // picking it again gives A, C. Items selected in one step are added in the order Qt lists
    // them.
    connect(SelectRemedyTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> now = SelectRemedyTree->selectedItems();
        std::erase_if(FSelectionOrder, [&](QTreeWidgetItem* i) { return !now.contains(i); });
        for (QTreeWidgetItem* i : now)
            if (std::find(FSelectionOrder.begin(), FSelectionOrder.end(), i) == FSelectionOrder.end())
                FSelectionOrder.push_back(i);
    });
    // A double click goes through the OK button, so both ways run the same handler.
    connect(SelectRemedyTree, &QTreeWidget::itemDoubleClicked, OKButton, &QPushButton::click);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        // The focused node counts even when the user never moved it.
        if (QTreeWidgetItem* item = SelectRemedyTree->currentItem()) FChosenId = item->data(0, Qt::UserRole).toInt();
        FConfirmed = true;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelectRemedyForm::Fill(const std::vector<TPickerNode>& nodes) {
    SelectRemedyTree->clear();
    // clear() deletes the items, so the pointers kept here must go with them.
    FSelectionOrder.clear();
    std::vector<TPickerNode> sorted = nodes;
    const TMMCollation collation;
    // A copy is sorted, leaving the caller's nodes alone, and equal names keep the order they came
    // in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const TPickerNode& a, const TPickerNode& b) { return collation.Compare(a.Name, b.Name) < 0; });
    const QIcon icon = TIcons::Icon(TIcon::Remedy);
    for (const TPickerNode& n : sorted) {
        auto* item = new QTreeWidgetItem(SelectRemedyTree, QStringList{n.Name});
        // The id travels with the item in column 0, where the handlers of the constructor read it
        // back.
        item->setData(0, Qt::UserRole, n.RemedyId);
        item->setIcon(0, icon);
    }
}

void TSelectRemedyForm::SetUnrecognisedName(const QString& name) { Label3->setText(name); }

void TSelectRemedyForm::SetMultiSelect() {
    Label3->hide();
    Label1->hide();
    // Until this call the tree allows one selected item, the default of the widget.
    SelectRemedyTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QStringList TSelectRemedyForm::SelectedNames() const {
    QStringList names;
    // These pointers belong to the tree and hold until the next Fill.
    for (QTreeWidgetItem* i : FSelectionOrder) names << i->text(0);
    return names;
}

void TSelectRemedyForm::showEvent(QShowEvent* e) {
    // Each showing starts unconfirmed and with id -1, so a result from an earlier showing cannot
    // be taken for a new one.
    FConfirmed = false;
    FChosenId = -1;
    SelectRemedyTree->setFocus();
    QDialog::showEvent(e);
}

QString AppendRemedyList(const QString& query, const QStringList& names) {
    // The bracket follows the query directly: "FEAR" with Acon and Bell becomes "FEAR[Acon;
    // Bell]".
    return query + QLatin1Char('[') + names.join(QStringLiteral("; ")) + QLatin1Char(']');
}

// ---- found words ----

QString AsciiUpper(const QString& word) {
    QString s = word;
    // Only a to z change, whatever the locale: "fièvre" becomes "FIèVRE".
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

std::optional<QString> QueryWithFoundWords(const QStringList& selected) {
    // Nothing selected means no new query, which is different from an empty one: the caller leaves
    // the box as it is.
    if (selected.isEmpty()) return std::nullopt;
    QStringList up;
    for (const QString& w : selected) up << AsciiUpper(w);
    return up.join(QLatin1Char(' '));
}

std::optional<QString> QueryExcludingFoundWords(const QString& query, const QStringList& selected) {
    QString s = query;
    // The query must end in a space before the words are added, and each word brings its own.
    // "FEAR" with "night" grows to "FEAR ", then "FEAR -NIGHT ", and the chop leaves "FEAR
    // -NIGHT". A query that already ends in a space gets no second one.
    if (!s.endsWith(QLatin1Char(' '))) s += QLatin1Char(' ');
    for (const QString& w : selected) s += QLatin1Char('-') + AsciiUpper(w) + QLatin1Char(' ');
    s.chop(1);
    // This is reached with an empty query and no words: the single added space is chopped off
    // again.
    if (s.isEmpty()) return std::nullopt;
    return s;
}

TFoundWordsForm::TFoundWordsForm(QWidget* parent) : QDialog(parent) {
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::MmdFoundWordsCaption));
    // This replaces the whole set of window flags, and Qt hides a visible window when they change,
    // so it is done here before the first showing.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    FoundWordsListBox = new QListWidget(this);
    FoundWordsListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* bar = new QToolBar(this);
    bar->setOrientation(Qt::Vertical);
    AddWordsButton = new QToolButton(bar);
    AddWordsButton->setIcon(TIcons::Icon(TIcon::Back));
    AddWordsButton->setToolTip(Msg(MsgId::MmdFoundWordsAdd));
    RemoveWordsButton = new QToolButton(bar);
    RemoveWordsButton->setIcon(TIcons::Icon(TIcon::Delete));
    RemoveWordsButton->setToolTip(Msg(MsgId::MmdFoundWordsRemove));
    bar->addWidget(AddWordsButton);
    bar->addWidget(RemoveWordsButton);
    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(FoundWordsListBox, 1);
    all->addWidget(bar);
    resize(199, 287);
    connect(AddWordsButton, &QToolButton::clicked, this, [this] { AddWordsButtonClick(); });
    connect(RemoveWordsButton, &QToolButton::clicked, this, [this] { RemoveWordsButtonClick(); });
}

bool TFoundWordsForm::event(QEvent* e) {
    // Esc closes this window alone: a tool window's keys also reach the shortcuts of the window it
    // belongs to, and the browser's Esc would close the browser instead.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            // Accepting the override tells Qt to deliver the key as an ordinary key press instead
            // of a shortcut; QDialog then closes this window on it. Esc with a modifier is not
            // claimed.
            e->accept();
            return true;
        }
    }
    return QDialog::event(e);
}

void TFoundWordsForm::SetWords(const QStringList& words) {
    // The old items go, and the user's selection with them. The browser refills a visible window
    // whenever the results are replaced.
    FoundWordsListBox->clear();
    FoundWordsListBox->addItems(words);
}

QStringList TFoundWordsForm::SelectedWords() const {
    QStringList out;
    // The rows are walked one by one because selectedItems() does not promise list order, and the
    // words enter the query in the order returned here.
    for (int i = 0; i < FoundWordsListBox->count(); ++i)
        if (FoundWordsListBox->item(i)->isSelected()) out << FoundWordsListBox->item(i)->text();
    return out;
}

void TFoundWordsForm::AddWordsButtonClick() {
    // The new query replaces the old one entirely. An empty selection or an unset callback changes
    // nothing.
    if (const auto q = QueryWithFoundWords(SelectedWords()); q && SetSearchText) SetSearchText(*q);
}

void TFoundWordsForm::RemoveWordsButtonClick() {
    // Both callbacks are needed, since the exclusions are added to the query as it stands; calling
    // an unset std::function would throw.
    if (!GetWholeSearchText || !SetSearchText) return;
    if (const auto q = QueryExcludingFoundWords(GetWholeSearchText(), SelectedWords())) SetSearchText(*q);
}

}  // namespace galv::mm
