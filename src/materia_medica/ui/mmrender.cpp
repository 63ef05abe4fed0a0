#include "materia_medica/ui/mmrender.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "storage/base/codepage.h"

namespace galv::mm {

namespace {

// The viewer repaints once, when the text and all its styles are in place.
class TUpdateGuard {
public:
    explicit TUpdateGuard(QTextEdit* e) : e_(e), was_(e->updatesEnabled()) { e_->setUpdatesEnabled(false); }
    ~TUpdateGuard() { e_->setUpdatesEnabled(was_); }

private:
    QTextEdit* e_;
    bool was_;
};

}  // namespace

void ShowRenderPlan(const TRenderPlan& plan, QTextEdit* memo) {
    TUpdateGuard guard(memo);
    if (plan.Lines.empty()) {
        memo->clear();
        return;
    }
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(plan.Lines.size()));
    for (const std::string& l : plan.Lines) lines << cp1250::toUnicode(l);
    // Through the document: the view's own setPlainText would give the new text the format at the old
    // text's caret (a previous text starting in bold made the whole next one bold).
    memo->document()->setPlainText(lines.join(QLatin1Char('\n')));
    QTextDocument* doc = memo->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (const TStyleRange& r : plan.Ranges) {
        // Code-page text has one character per byte, so columns are character positions.
        const QTextBlock start = doc->findBlockByNumber(r.StartLine);
        const QTextBlock end = doc->findBlockByNumber(r.EndLine);
        if (!start.isValid() || !end.isValid()) continue;
        cursor.setPosition(start.position() + std::min(r.StartCol, start.length() - 1));
        cursor.setPosition(end.position() + std::min(r.EndCol, end.length() - 1), QTextCursor::KeepAnchor);
        QTextCharFormat f;
        if (r.Bold) f.setFontWeight(QFont::Bold);
        if (r.Italic) f.setFontItalic(true);
        if (r.StrikeOut) f.setFontStrikeOut(true);
        if (r.Underline) f.setFontUnderline(true);
        f.setForeground(WindowsColor(r.Color));
        f.setBackground(WindowsColor(r.Background));
        cursor.mergeCharFormat(f);
    }
    cursor.endEditBlock();
    QTextCursor top(doc);
    memo->setTextCursor(top);  // no selection left behind
    QFont font = memo->font();
    if (!plan.FontName.empty()) font.setFamily(cp1250::toUnicode(plan.FontName));
    if (plan.FontSize != -1 && plan.FontSize > 0) font.setPointSize(plan.FontSize);
    memo->setFont(font);
}

void RenderText(const TDatabase& db, const std::string& text, QTextEdit* memo, int sourceId, int remedyId) {
    TRenderPlan plan;
    try {
        plan = db.RenderPlan(text, sourceId, remedyId);
    } catch (...) {
        memo->clear();
        throw;
    }
    ShowRenderPlan(plan, memo);
}

}  // namespace galv::mm
