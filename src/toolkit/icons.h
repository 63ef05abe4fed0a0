#pragma once
// The program's images: one SVG icon set in the resources, drawn in one style, used by every window.
// Commands take an icon by name (TIcon); trees and lists take their node images from the numbered
// image lists below, by the numbers their designs give, through the models' DecorationRole.
#include <QIcon>
#include <initializer_list>
#include <utility>
#include <vector>

class QApplication;
class QPainter;
class QRectF;

namespace galv {

enum class TIcon {
    App,
    // Files and general commands.
    New, Open, Save, SaveAs, Exit, Search, Back, Forward, Edit, Delete, Rename, Ok, Cancel, Options, Import,
    Print, Preview, ExportXls, ExportHtml,
    // Sorting, evaluation and desktops.
    SortRemedyName, SortRemedyGrade, SortRubricName, SortRubricWeight, TreeRemedies, Evaluate, GradeWeights,
    FilterPolychrests, Compensated, AutoWeights, Desktop, DesktopCurrent, DesktopAdd, FilterPositive,
    FilterNegative, Group, Ungroup, AutoWeight, Weight,
    // Rubrics, remedies and trees.
    Rubric, RubricCustom, RubricXRef, RubricXRefRemedies, RubricRemedies, Remedy, RemedyGrade1, Polychrest,
    RemedyList, Families, Family, TreeFolder, TreeFolderOpen, TreeRubric, TreeHeading,
    // Windows and pages.
    MateriaSynthetic, MateriaMedica, Source, Patients, Editors, ViewTree, ViewSearch, Repertorization,
    AnalysisRemedies, AnalysisFamilies,
    // Help.
    Help, Info, Video, Tips, Web,
    // Patient records and their objects.
    Play, Pause, Stop, Picture, Sound, Text, Case, Person, Diagnosis, Treatment, History, Key,
    // Rich text editing.
    Cut, Copy, Paste, Undo, Bold, Italic, Underline, Font, AlignLeft, AlignCenter, AlignRight, Bullets,
    ArrowUp, ArrowDown, ArrowTop, ArrowBottom, SelectAll, UnselectAll, Highlight, Warning, FindNext,
    // The materia medica browser's search switches and lists.
    FindText, MatchAll, SameParagraph, SameSentence, ExactMatch, HitList,
    Count_
};

// A numbered list of images, as a window's design numbers the images of its nodes and items.
class TImageList {
public:
    TImageList(std::initializer_list<std::pair<int, TIcon>> images);
    // The image of index; a null icon for an index the list does not hold.
    QIcon Image(int index) const;
    bool Has(int index) const;
    std::vector<int> Indexes() const;

private:
    std::vector<std::pair<int, TIcon>> FImages;
};

class TIcons {
public:
    static QIcon Icon(TIcon icon);
    // The resource path of the icon's SVG file (":/icons/....svg").
    static QString Path(TIcon icon);

    // The splash picture, drawn into r.
    static void PaintSplash(QPainter& painter, const QRectF& r);

    // Node images of the desktop trees: 0 rubric, 1 remedy, 2 remedy of grade 1, 17 negative filter,
    // 18 positive filter, 21 rubric of the user's (custom, merged or filter: SymId 0).
    static const TImageList& TreeImages();
    // The search list: 0 rubric, 1 cross reference (and other phrases), 2 cross reference with remedies.
    static const TImageList& SearchListImages();
    // The desktop bar: 0 a desktop, 1 the current desktop.
    static const TImageList& OutlookImages();
    // Remedy lists: 0 remedy, 1 polychrest.
    static const TImageList& RemedyImages();
    // The families tree: 0 family.
    static const TImageList& FamilyImages();
    // Images of the main window's menu items: 15 repertorisation page, 20 repertory tree, 21 word
    // search, 23 remedy analysis, 29 family analysis.
    static const TImageList& MenuImages();
    // The repertory tree: 0 folder (chapter), 1 rubric, 2 heading.
    static const TImageList& RepTreeImages();

    // The application icon on every window (QApplication::setWindowIcon).
    static void InstallApplicationIcon(QApplication& app);
};

}  // namespace galv
