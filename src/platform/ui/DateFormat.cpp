/*
 * Translates a pattern in one left-to-right pass, taking a run of the same letter, in either case,
 * as one field. The state carried between fields is afterHour, which decides whether m means month
 * or minutes.
 */
#include "platform/ui/DateFormat.h"

namespace platform {

namespace {

void appendLiteral(QString& out, const QString& text) {
    // In a Qt pattern a bare pair of quotes stands for a quote character, so empty text must add
    // nothing.
    if (text.isEmpty()) return;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    out += QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString qtDatePattern(const QString& classicPattern) {
    QString out;
    bool afterHour = false; // the last field was an hour, so a following m means minutes
    const qsizetype size = classicPattern.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = classicPattern[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // An unclosed quote runs to the end of the pattern; i then passes size and the loop
            // stops.
            const qsizetype close = classicPattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? size : close;
            appendLiteral(out, classicPattern.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < size && classicPattern[i + run].toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('d') || lower == QLatin1Char('y')) {
            out += QString(run, lower);
            afterHour = false;
        } else if (lower == QLatin1Char('m')) {
            // In "hh:mm dd/mm" the first mm becomes minutes and clears the flag, so the second
            // becomes MM.
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (lower == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
            afterHour = false;
        } else if (lower == QLatin1Char('h')) {
            out += QString(run, QLatin1Char('h'));
            afterHour = true;
        } else if (lower == QLatin1Char('s')) {
            out += QString(run, QLatin1Char('s'));
            afterHour = false;
        } else if (lower == QLatin1Char('z')) {
            out += QString(run, QLatin1Char('z'));
            afterHour = false;
        } else if (c.isLetter()) {
            // Quoted in its original case, since Qt could read a bare letter such as t as a field.
            appendLiteral(out, classicPattern.mid(i, run));
        } else {
            out += classicPattern.mid(i, run); // separators keep the hour-minute link
        }
        i += run;
    }
    return out;
}

} // namespace platform
