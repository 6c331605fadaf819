/*
 * Sorts a grid by a clicked column by rewriting the SQL text of the grid's query and reopening it.
 * A text routine builds the new statement from the present one, and the click handler swaps it in
 * with the parameter values carried across. The direction is kept nowhere but in the statement
 * itself: the ORDER BY text left by one click tells the next which way to sort.
 */
#include "lookup/OrdenaGridPorColuna.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/WaitCursor.h"

#include <QStringList>

namespace {

// Matches by name, ignoring case, and skips saved parameters without a value, so those stay as
// setSql left them.
void restoreParams(dbaccess::Query& q, const std::vector<dbaccess::Param>& saved) {
    for (dbaccess::Param& p : q.params()) {
        for (const dbaccess::Param& s : saved) {
            if (s.isAssigned() && s.name().compare(p.name(), Qt::CaseInsensitive) == 0) p.setValue(s.value());
        }
    }
}

} // namespace

QString statementSortedBy(const QStringList& previous, const QString& fieldName) {
    QString s;
    for (const QString& line : previous)
        s += line + QLatin1Char('\n');

    // Split at the first "where" and the first "order by", as plain text.
    const QString lower = s.toLower();
    const int w = int(lower.indexOf(QStringLiteral("where")));
    const int o = int(lower.indexOf(QStringLiteral("order by")));
    const int end = int(s.size()) - 1; // without the final line break
    auto part = [&](int from, int to) { return from < to ? s.mid(from, to - from) : QString(); };
    QString head = s;
    QString condition;
    QString order;
    if (w >= 0 && o < 0) {
        // Skips the five letters of "where" and one separator; the 9 used below does the same for
        // "order by".
        condition = part(w + 6, end);
        head = s.left(w);
    } else if (w < 0 && o >= 0) {
        order = part(o + 9, end);
        head = s.left(o);
    } else if (w >= 0 && o >= 0) {
        condition = part(w + 6, o);
        order = part(o + 9, end);
        head = s.left(w);
    }

    // The blank this routine put before "where" last time is dropped, so the text does
    // not grow by one blank per click.
    QString statement = head;
    while (statement.endsWith(QLatin1Char(' ')))
        statement.chop(1);
    if (!condition.trimmed().isEmpty()) statement += QStringLiteral(" where ") + condition.trimmed();

    QString quoted = fieldName;
    // Doubling inner quotes keeps the name one quoted identifier: A"B becomes "A""B".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString descending = QStringLiteral(" DESC /* ORDER DESC */");
    // Ordered by this column alone in the default (ascending) direction, or by this
    // routine ascending: the click turns it round.
    const bool isAscending =
        s.contains(QStringLiteral(" order by ") + quoted + ascending) || order.trimmed() == quoted;
    // For field A, SELECT A FROM T first gains order by "A" ASC; the next click finds that text
    // and gives DESC, and the third finds no ASC and gives ASC again.
    return statement + QStringLiteral(" order by ") + quoted + (isAscending ? descending : ascending);
}

void OrdenaGridPorColuna(platform::DbGrid& Grid, int Column) {
    platform::WaitCursor wait;
    dbaccess::Query* q = Grid.dataSource() ? Grid.dataSource()->dataSet() : nullptr;
    if (q == nullptr) return;
    const dbaccess::Field* field = Grid.queryModel()->fieldOfColumn(Column);
    if (field == nullptr) return;

    const QStringList previous = q->sql();
    // Copied before setSql, as a new text resets the parameters.
    const std::vector<dbaccess::Param> saved = q->params();
    const QString statement = statementSortedBy(previous, field->name());

    q->close();
    q->setSql(QStringList{statement});
    restoreParams(*q, saved);
    try {
        q->open();
    } catch (...) {
        platform::Application::instance().messageBox(
            QStringLiteral("Erro no filtro!"), platform::MessageKind::Error, platform::MessageButton::Ok);
        // The earlier text and its values are back before the reopening; abortSilently comes last,
        // so the grid has its rows again by then.
        q->close();
        q->setSql(previous);
        restoreParams(*q, saved);
        q->open();
        platform::abortSilently();
    }
}
