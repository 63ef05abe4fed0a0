/*
 * Escapes text into a new string in one pass per call, without recognising earlier escapes, so a
 * second EscapeMarkup turns "&lt;" into "&amp;lt;" and a second EscapeMenuCaption turns "&&" into
 * "&&&&".
 */
#include "storage/base/usertext.h"

namespace galv {

QString EscapeMarkup(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('<')) out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>')) out += QStringLiteral("&gt;");
        else if (c == QLatin1Char('&')) out += QStringLiteral("&amp;");
        else out += c;
    }
    return out;
}

QString EscapeMenuCaption(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

}  // namespace galv
