/*
 * Lets the user compose conditions in a grid of cached rows and rewrites a query's text to apply
 * them. Filtro loads the field names, saves the query's parameters and runs the dialog; assemble
 * then cuts the text at its marker lines and builds a new filter section with the values to bind.
 * The result is tried on QryTeste before the caller's query is closed, rewritten and reopened.
 * Parameters are matched by name throughout, so the names made for the filter must not collide
 * with those in the kept text.
 */
#include "framework/FiltroGlobal2.h"

#include "framework/FilterValue.h"

#include "platform/db/Field.h"
#include "platform/grid/DbCtrlGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/SpeedButton.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <optional>

using dbaccess::Field;
using dbaccess::Query;
using dbaccess::Variant;

namespace {

// Marks where the filter section starts. assemble writes it back above the new conditions, so the
// next call finds the old filter and replaces it. Without rows the marker is dropped as well, and
// a later filter is appended after the fixed lines.
QString WhereMarker() {
    return QStringLiteral("/* Clausula WHERE */");
}
QString OrderByMarker() {
    return QStringLiteral("/* Clausula ORDER BY */");
}
QString CriteriaError() {
    return QStringLiteral("Erro no Critério de Seleção!");
}
QString DateError() {
    return QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
}

// word is what the OPERADOR column holds and the user sees; sql is what goes into the statement.
// Three words share LIKE, so assemble has to look at the word, not the SQL, to place the % signs.
struct Operator {
    const char* word;
    const char* sql;
};

// The operators as offered (sorted) and as written into the statement.
constexpr Operator Operators[] = {
    {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
    {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
    {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
};

// The comparison is exact, case included. An unknown or empty word gives nullopt, which makes
// assemble refuse the row.
std::optional<QString> sqlOperator(const QString& word) {
    for (const Operator& op : Operators) {
        if (word == QLatin1String(op.word)) return QString::fromLatin1(op.sql);
    }
    return std::nullopt;
}

QStringList operatorWords() {
    QStringList words;
    for (const Operator& op : Operators)
        words << QString::fromLatin1(op.word);
    words.sort();
    return words;
}

QFont boldFont(int points = 8) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(points);
    f.setBold(true);
    return f;
}

void makeNavy(QWidget* w) {
    // Labels, text boxes and buttons draw their text from different palette roles, so all three
    // are set for this to work on each kind of control.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    w->setPalette(p);
    w->setFont(boldFont());
}

// The last line after the first that holds the marker, or -1.
int lastMarkerLine(const QStringList& lines, const QString& marker) {
    // Searching backwards lets the last marker win. The test is contains, so a marker may share
    // its line with other text, and that whole line then belongs to the section it opens.
    for (int i = int(lines.size()) - 1; i >= 1; --i) {
        if (lines[i].contains(marker)) return i;
    }
    return -1;
}

// A prefix for the filter's own parameter names that no parameter of the kept text starts with.
QString parameterPrefix(const QStringList& keptLines) {
    // The query is never opened; it serves to get the parameter names out of the text.
    Query probe;
    probe.setSql(keptLines);
    QString prefix = QStringLiteral("FILTRO_");
    // Each clash lengthens the prefix by one underscore, so the loop ends once no name starts with
    // it. If the kept text has :filtro_1, the prefix becomes FILTRO__ and the first own name
    // FILTRO__1. Case is ignored because Filtro also matches names without regard to case.
    for (bool clash = true; clash;) {
        clash = false;
        for (const dbaccess::Param& p : probe.params()) {
            if (p.name().startsWith(prefix, Qt::CaseInsensitive)) clash = true;
        }
        if (clash) prefix += QLatin1Char('_');
    }
    return prefix;
}

// Thrown inside assembling when the rows are refused; the message has been chosen.
struct Refused {
    // False leads to the general criteria message; true leads to the date message and the silent
    // abort.
    bool invalidDate = false;
};

} // namespace

// The filtered statement: the lines of the filter section and the values it binds.
struct TF_FiltroGlobal2::Assembled {
    QStringList fixed;  // the text before the filter section
    QStringList filter; // the marker, "WHERE " and one line per row (empty without rows)
    QStringList sort;   // the sort part, from the ORDER BY marker on
    // Names are held without the colon, as they are compared with the parameters' own names. The
    // number of entries also numbers the next name.
    std::vector<std::pair<QString, Variant>> binds;
};

// The condition 1 = 0 gives the columns without a row, and the rpad lengths set their widths: 2
// holds E or OU, 15 holds the longest operator word, which has 11 characters. The column names are
// the ones the controls and assemble look up.
const QStringList& TF_FiltroGlobal2::CriterioSql() {
    static const QStringList value{
        QStringLiteral("select  rpad(' ',2) conector, "),
        QStringLiteral("           rpad(' ',30) campo,"),
        QStringLiteral("           rpad(' ',15) operador,"),
        QStringLiteral("           rpad(' ',40) valor1,"),
        QStringLiteral("           rpad(' ',40) valor2"),
        QStringLiteral("    from dual"),
        QStringLiteral("where 1 = 0"),
    };
    return value;
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent)
    : QDialog(parent), Q_Criterio(QStringLiteral("Data_base")), QryTeste(QStringLiteral("Data_Base")) {
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(602, 309);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);

    // Tool bar.
    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setGeometry(0, 0, 602, 37);
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setGeometry(0, 0, 602, 5);
    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(0, 5, 602, 30);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(2, 0, 0, 0);
    tools->setSpacing(0);
    B_OK = new platform::SpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    for (platform::SpeedButton* b : {B_OK, B_Cancela}) {
        b->setFixedSize(76, 25);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    B_OK->setClickHandler([this] { B_OK1Click(); });
    B_Cancela->setClickHandler([this] { B_Cancela1Click(); });
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setGeometry(0, 35, 602, 2);

    // Criteria area.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setGeometry(0, 37, 602, 272);
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(1, 1, 600, 35);
    Label5 = new QLabel(QStringLiteral("Critério de Seleção"), Panel2);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(boldFont(10));
    Label5->setGeometry(8, 1, 240, 16);
    // Each entry holds the address of a label member, so the loop can create the label and store
    // it in that member.
    const struct {
        QLabel** label;
        const char* name;
        const char* caption;
        int left;
    } headings[] = {{&Label1, "Label1", "Campo", 56},
                    {&Label2, "Label2", "Operador", 248},
                    {&Label3, "Label3", "Valor", 354}};
    for (const auto& h : headings) {
        *h.label = new QLabel(QString::fromUtf8(h.caption), Panel2);
        (*h.label)->setObjectName(QString::fromLatin1(h.name));
        makeNavy(*h.label);
        (*h.label)->setGeometry(h.left, 19, 100, 14);
    }

    DS_Criterio = new dbaccess::DataSource(this);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));
    DS_Criterio->setDataSet(&Q_Criterio);

    DBNavigator1 = new platform::DbNavigator(Panel2);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setVisibleButtons({platform::DbNavigator::Insert, platform::DbNavigator::Delete});
    DBNavigator1->setFlat(true);
    DBNavigator1->setConfirmDelete(false);
    DBNavigator1->setDataSource(DS_Criterio);
    DBNavigator1->setGeometry(530, 5, 60, 25);

    DBCtrlGrid1 = new platform::DbCtrlGrid(Panel1);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    // Eight slots of 29 pixels take 232; from y 37 they end at 269, inside Panel1's height of 272.
    DBCtrlGrid1->setRowCount(8);
    DBCtrlGrid1->setPanelSize(583, 29);
    DBCtrlGrid1->move(1, 37);
    DBCtrlGrid1->setDataSource(DS_Criterio);
    QWidget* row = DBCtrlGrid1->panel();

    // The combo is taken by reference to the member pointer, so the new control is stored in the
    // class. Its field is named twice: to the control, which edits the current row, and to the
    // grid, which paints the others. Positions are relative to the grid's row panel.
    auto placeCombo = [&](platform::DbComboBox*& combo, const char* name, const char* field, int left,
                          int width) {
        combo = new platform::DbComboBox(row);
        combo->setObjectName(QString::fromLatin1(name));
        makeNavy(combo);
        combo->setGeometry(left, 4, width, 21);
        combo->setDataSource(DS_Criterio);
        combo->setDataField(QString::fromLatin1(field));
        DBCtrlGrid1->addControl(combo, QString::fromLatin1(field));
    };
    placeCombo(DBComboBox3, "DBComboBox3", "CONECTOR", 4, 48);
    placeCombo(DBComboBox1, "DBComboBox1", "CAMPO", 52, 192);
    placeCombo(DBComboBox2, "DBComboBox2", "OPERADOR", 244, 105);
    DBComboBox3->setItems({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox2->setItems(operatorWords());
    // activated is emitted when the user picks an item, not when code changes the box. Moving to
    // another row therefore does not run the handler that clears values.
    platform::connectGuarded(DBComboBox2, &QComboBox::activated, this, [this] { DBComboBox2Change(); });

    auto placeEdit = [&](platform::DbEdit*& edit, const char* name, const char* field, int left) {
        edit = new platform::DbEdit(row);
        edit->setObjectName(QString::fromLatin1(name));
        makeNavy(edit);
        edit->setGeometry(left, 4, 114, 21);
        edit->setDataSource(DS_Criterio);
        edit->setDataField(QString::fromLatin1(field));
        // eventFilter uses this to decide, just before the box reacts, whether it may be edited
        // under the current operator.
        edit->installEventFilter(this);
        DBCtrlGrid1->addControl(edit, QString::fromLatin1(field));
    };
    placeEdit(DBEdit1, "DBEdit1", "VALOR1", 350);
    placeEdit(DBEdit2, "DBEdit2", "VALOR2", 466);
    // The titles above the row are no buddies of its boxes (the rows repeat): a screen reader
    // names the boxes by them.
    platform::nameBoxForScreenReaders(*DBComboBox3, QStringLiteral("Conector"));
    platform::nameBoxForScreenReaders(*DBComboBox1, Label1->text());
    platform::nameBoxForScreenReaders(*DBComboBox2, Label2->text());
    platform::nameBoxForScreenReaders(*DBEdit1, Label3->text());
    platform::nameBoxForScreenReaders(*DBEdit2, Label3->text() + QStringLiteral(" final"));
    DBEdit1->setCursor(Qt::IBeamCursor);
    DBEdit2->setCursor(Qt::ForbiddenCursor);

    // The criteria rows; edits stay in the cache.
    Q_Criterio.setSql(CriterioSql());
    // The three statements consist of an SQL comment alone. Nothing in this class applies the
    // cached updates, so the rows do not leave the cache through them.
    Upd_Criterio.modifySql = QStringList{QStringLiteral("/* inserido para permitir alterar */")};
    Upd_Criterio.insertSql = QStringList{QStringLiteral("/* inserido para permitir inserir */")};
    Upd_Criterio.deleteSql = QStringList{QStringLiteral("/* inserido para permitir excluir */")};
    Q_Criterio.setCachedUpdates(true);
    Q_Criterio.setUpdateObject(&Upd_Criterio);
    Q_Criterio.afterInsert = [this](Query& q) { Q_CriterioAfterInsert(q); };

    platform::assignAccessibleNames(*this);
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() {
    // The controls go with the widgets; the queries they watch must outlive them.
    DBCtrlGrid1->setDataSource(nullptr);
    // C++ destroys the members before the QDialog base deletes its child widgets, so without this
    // the data source would still point at a destroyed query. The afterInsert callback captures
    // this and is dropped for the same reason.
    DS_Criterio->setDataSet(nullptr);
    Q_Criterio.afterInsert = nullptr;
}

// The handlers run before the box receives the event, so its read-only state is already right when
// the click or focus arrives. DBEdit2 is also checked on FocusIn because it can be reached with
// the Tab key. The event is then passed on, not consumed.
bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == DBEdit1 && t == QEvent::MouseButtonPress) {
        platform::Application::instance().guard([this] { DBEdit1Click(); });
    } else if (watched == DBEdit2 &&
               (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::FocusIn)) {
        platform::Application::instance().guard([this] { DBEdit2Click(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TF_FiltroGlobal2::B_OK1Click() {
    platform::Application::setModalResult(*this, QDialog::Accepted);
}

void TF_FiltroGlobal2::B_Cancela1Click() {
    platform::Application::setModalResult(*this, QDialog::Rejected);
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert(Query& dataSet) {
    // These defaults make a new row nearly complete. The connector is ignored when the row turns
    // out to be the first one, since assemble opens that with WHERE.
    dataSet.fieldByName(QStringLiteral("CONECTOR")).setValue(QStringLiteral("E"));
    dataSet.fieldByName(QStringLiteral("OPERADOR")).setValue(QStringLiteral("IGUAL"));
    if (DBComboBox1->currentText().trimmed().isEmpty())
        dataSet.fieldByName(QStringLiteral("CAMPO")).setValue(CampoDefault);
}

// Clears the values the chosen operator does not use: NULO empties both, ENTRE keeps both, and the
// others empty VALOR2 alone. Otherwise a value left from an earlier choice would stay in the row
// although assemble ignores it.
void TF_FiltroGlobal2::DBComboBox2Change() {
    if (!Q_Criterio.isActive()) return;
    const QString op = DBComboBox2->currentText();
    auto empty = [this](const char* name) {
        Field& f = Q_Criterio.fieldByName(QString::fromLatin1(name));
        // A field that is already null is left alone, so the row is not put into edit for nothing.
        // A row being inserted or edited can be written to directly; edit is needed only from
        // Browse.
        if (!f.isNull()) {
            if (Q_Criterio.state() == Query::State::Browse) Q_Criterio.edit();
            f.clear();
        }
    };
    if (op == QLatin1String("NULO")) empty("VALOR1");
    if (op != QLatin1String("ENTRE")) empty("VALOR2");
}

void TF_FiltroGlobal2::DBEdit1Click() {
    const bool none = DBComboBox2->currentText() == QLatin1String("NULO");
    DBEdit1->setReadOnly(none);
    DBEdit1->setCursor(none ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

// VALOR2 takes part only in ENTRE, so under any other operator the box turns read-only and shows
// the forbidden cursor. The state is worked out anew at each click or focus because one box serves
// all the rows.
void TF_FiltroGlobal2::DBEdit2Click() {
    const bool between = DBComboBox2->currentText() == QLatin1String("ENTRE");
    DBEdit2->setReadOnly(!between);
    DBEdit2->setCursor(between ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

void TF_FiltroGlobal2::Filtro(Query& MTable) {
    // The saved parameter values are dropped however the call ends.
    struct ClearSaved {
        std::vector<dbaccess::Param>& saved;
        ~ClearSaved() { saved.clear(); }
    } clearSaved{ParametersValues};

    QStringList names;
    for (const auto& f : MTable.fields())
        names << f->name();
    DBComboBox1->setItems(names);
    CampoDefault = names.isEmpty() ? QString() : names.first();
    // Must be taken before the text is replaced: setParams puts these values back into the new
    // statement, both for the trial and for the real query.
    ParametersValues = MTable.params();

    // A query that is already open is kept as it is, so criteria from an earlier call or filled in
    // by the caller appear again.
    if (!Q_Criterio.isActive()) Q_Criterio.open();
    Q_Criterio.first();
    // Reset before the dialog opens, so that cancelling, a refusal, a failed trial or an exception
    // all leave it false.
    OK = false;
    if (platform::Application::instance().showModal(*this) != QDialog::Accepted) {
        // Drops the row still being edited. MTable has not been touched at this point.
        Q_Criterio.cancel();
        return;
    }
    Q_Criterio.first(); // posts a row still being edited

    Assembled built;
    // Nothing in MTable has changed yet, so a refusal, or the abort on an invalid date, needs no
    // undoing.
    if (!assemble(MTable, built)) return;

    // The trial: the filtered text without its sort part, made to return no rows.
    const QStringList text = built.fixed + built.filter;
    // Used for both queries, so the trial runs with the same values as the real one. A saved
    // parameter that was never assigned is skipped, and one whose name is gone from the new text
    // has no effect.
    auto setParams = [&](Query& q) {
        for (dbaccess::Param& p : q.params()) {
            for (const dbaccess::Param& saved : ParametersValues) {
                if (saved.isAssigned() && saved.name().compare(p.name(), Qt::CaseInsensitive) == 0)
                    p.setValue(saved.value());
            }
            // The filter's own values must come after the saved ones. On a second call the saved
            // list may still hold FILTRO_1 from the previous filter, and the new FILTRO_1 has to
            // overwrite it.
            for (const auto& [name, value] : built.binds) {
                if (name.compare(p.name(), Qt::CaseInsensitive) == 0) p.setValue(value);
            }
        }
    };
    // Closed first, so that isActive below tells about this trial and not an earlier one.
    QryTeste.close();
    // With rows the filter already has its WHERE and the extra condition joins it by AND; without
    // rows it has to bring its own WHERE.
    QryTeste.setSql(text + QStringList{built.filter.isEmpty() ? QStringLiteral("WHERE 1 = 0")
                                                              : QStringLiteral("AND 1 = 0")});
    setParams(QryTeste);
    try {
        QryTeste.open();
    } catch (...) {
        // a failed trial is reported below
    }
    const bool passed = QryTeste.isActive();
    QryTeste.close();
    if (!passed) {
        platform::Application::instance().messageBox(CriteriaError(), platform::MessageKind::Error,
                                                     platform::MessageButton::Ok);
        return;
    }

    // Only a text that passed the trial gets here. The sort part is added back, and the parameters
    // are set after setSql because they belong to the new text. OK turns true last, so an
    // exception from open leaves it false.
    MTable.close();
    MTable.setSql(text + built.sort);
    setParams(MTable);
    MTable.open();
    OK = true;
}

bool TF_FiltroGlobal2::assemble(const Query& MTable, Assembled& out) {
    QStringList a = MTable.sql();
    const int w = lastMarkerLine(a, WhereMarker());
    const int o = lastMarkerLine(a, OrderByMarker());
    if (o >= 0) {
        out.sort = a.mid(o);
        a = a.mid(0, o);
    }
    // w was found in the full text. If that marker stood after the ORDER BY marker, it has gone
    // into the sort part and there is nothing to cut here.
    if (w >= 0 && w < a.size()) a = a.mid(0, w);
    out.fixed = a;
    // The old filter is left out of the check, so its FILTRO_ names do not make the prefix grow
    // with each call.
    const QString prefix = parameterPrefix(out.fixed + out.sort);

    auto field = [&](const QString& name) -> const Field& {
        // The name must be one of MTable's own fields; an empty or unknown one refuses the whole
        // filter. The field also supplies the class by which its values are read.
        const Field* f = name.isEmpty() ? nullptr : MTable.findField(name);
        if (!f) throw Refused{};
        return *f;
    };
    // One value by the rule of the field's kind: text is bound, numbers and dates become
    // literals only after they have been read as such.
    auto value = [&](const Field& f, const QString& v) -> QString {
        const filter::FilterValue sql = filter::filterValue(f.fieldClass(), v);
        switch (sql.kind) {
        case filter::FilterValue::Kind::Bind: {
            // The name is numbered before the entry is added, so the first is FILTRO_1 and the
            // next FILTRO_2. The list gets the bare name, the statement gets it with a colon.
            const QString name = prefix + QString::number(out.binds.size() + 1);
            out.binds.emplace_back(name, Variant(v));
            return QLatin1Char(':') + name;
        }
        case filter::FilterValue::Kind::Literal:
            return sql.literal;
        case filter::FilterValue::Kind::NotADate:
            throw Refused{true};
        case filter::FilterValue::Kind::NotANumber:
            break;
        }
        throw Refused{};
    };

    try {
        bool firstRow = true;
        // One refused row ends the loop and the whole filter; rows are not skipped one by one.
        for (Q_Criterio.first(); !Q_Criterio.eof(); Q_Criterio.next()) {
            const QString connector = Q_Criterio.fieldByName(QStringLiteral("CONECTOR")).asString().trimmed();
            const QString campo = Q_Criterio.fieldByName(QStringLiteral("CAMPO")).asString().trimmed();
            const QString word = Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).asString().trimmed();
            const QString v1 = Q_Criterio.fieldByName(QStringLiteral("VALOR1")).asString().trimmed();
            const QString v2 = Q_Criterio.fieldByName(QStringLiteral("VALOR2")).asString().trimmed();

            QString line;
            // The first row puts the marker and WHERE on lines of their own and ignores its
            // connector. Each later row needs E or OU, and anything else, including an empty
            // connector, is refused.
            if (firstRow) {
                out.filter << WhereMarker() << QStringLiteral("WHERE ");
            } else if (connector == QLatin1String("E")) {
                line = QStringLiteral("AND");
            } else if (connector == QLatin1String("OU")) {
                line = QStringLiteral("OR");
            } else {
                throw Refused{};
            }
            firstRow = false;

            const std::optional<QString> op = sqlOperator(word);
            if (!op) throw Refused{};
            const Field& f = field(campo);
            QString part;
            if (word == QLatin1String("NULO")) {
                // no value
            } else if (word == QLatin1String("DENTRO")) {
                // Each comma separates two items, so a value cannot contain one. On a text field
                // "A, B" becomes (:FILTRO_1,:FILTRO_2) with A and B bound; on a numeric field an
                // empty item is refused.
                QStringList items;
                for (const QString& item : v1.split(QLatin1Char(',')))
                    items << value(f, item.trimmed());
                part = QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
            } else if (word == QLatin1String("ENTRE")) {
                part = value(f, v1);
                part += QStringLiteral(" AND ") + value(f, v2);
            } else if (word == QLatin1String("CONTENDO")) {
                // The % signs are part of the value, not of the SQL, so for a text field they are
                // bound with it. On a numeric field %12% does not read as a number and the row is
                // refused.
                part = value(f, QLatin1Char('%') + v1 + QLatin1Char('%'));
            } else if (word == QLatin1String("INICIADO")) {
                part = value(f, v1 + QLatin1Char('%'));
            } else if (word == QLatin1String("FINALIZADO")) {
                part = value(f, QLatin1Char('%') + v1);
            } else {
                part = value(f, v1);
            }
            QString quoted = campo;
            // Inside a quoted SQL identifier a double quote is written twice. A later row with E,
            // field NOME and CONTENDO ends up as AND  "NOME" LIKE :FILTRO_1, numbered by the
            // values bound so far.
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            line += QStringLiteral("  \"") + quoted + QStringLiteral("\" ") + *op + QLatin1Char(' ') + part;
            out.filter << line;
        }
    } catch (const Refused& refused) {
        auto& app = platform::Application::instance();
        // The date case shows its own message and leaves through the abort, so the general message
        // does not follow it and Filtro does not go on to the trial.
        if (refused.invalidDate) {
            app.messageBox(DateError(), platform::MessageKind::Error, platform::MessageButton::Ok);
            platform::abortSilently();
        }
        app.messageBox(CriteriaError(), platform::MessageKind::Error, platform::MessageButton::Ok);
        return false;
    }
    return true;
}
