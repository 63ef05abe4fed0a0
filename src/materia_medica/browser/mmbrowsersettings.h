#pragma once
// The browser's own sections of galv.cfg: search switches, tab layout, window rectangles, the query
// history and the registered custom packs.
#include <QString>
#include <QStringList>

#include <vector>

#include "materia_medica/engine/mmoptions.h"
#include "storage/base/inifile.h"

namespace galv::mm {

struct TWindowRectRec {
    int Left = -1;
    int Top = -1;
    int Height = -1;
    int Width = -1;
    bool Maximized = false;
    // Callers apply a slot only when both sizes are positive.
    bool Stored() const { return Width > 0 && Height > 0; }
};

// A registered pack: a folder pack (Folder set) or a descriptor pack (Descriptor set).
struct TCustomMMPackData {
    QString Folder;
    QString Name;
    QString Descriptor;
    bool operator==(const TCustomMMPackData&) const = default;
};

enum { kRectBrowser = 0, kRectOptions = 1, kRectPreview = 2 };
constexpr int kMaxHistory = 100;  // entries beyond key "100" are never kept

struct TMMBrowserSettings {
    TMMSearchOptions Options;  // only the switches; the used-source list belongs to the packs
    int PageControlStyle = 2;  // 0 "Collapsed", 1 "Full Size", 2 "Variable"
    std::vector<TWindowRectRec> WindowRects;
    QStringList History;  // newest first
    std::vector<TCustomMMPackData> CustomPacks;

    void Load(const TIniFile& ini);
    // History: up to 101 entries under keys "0"... The section is rewritten whole, so no stale key
    // of a longer earlier history comes back as an entry.
    void Save(TIniFile& ini) const;

    void SetWindowRect(int slot, int left, bool maximized, int height, int width, int top);
    TWindowRectRec GetWindowRect(int slot) const;
};

// The history rule of the query box: the trimmed text empty does nothing; an entry equal to it ignoring
// case is taken out; the text goes on top (unless that entry already was on top); at most 100 stay.
// Returns whether the box's text should be set to text.
bool AddToSearchHistory(QStringList& history, const QString& text);

}  // namespace galv::mm
