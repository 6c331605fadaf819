// Queries: parameters, fields, navigation, locate, edit states and their events.
#include "support/MemoryDatabase.h"

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/UpdateSql.h"

#include <sqlite3.h>

#include "support/ErrorText.h"

#include <gtest/gtest.h>
#include <set>

using namespace dbaccess;

using dbtest::errorOf;

namespace {

class QueryTest : public ::testing::Test {
protected:
    // Row 3 has a null weight and date and a lower-case name that starts like row 1's. The locate
    // cases depend on those differences, and many tests on the codes being 1 to 4.
    void SetUp() override {
        m.exec(QStringLiteral("create table PRODUTO (CODIGO number primary key, NOME varchar2(30), "
                              "PESO number, CADASTRO date)"));
        m.exec(QStringLiteral("insert into PRODUTO values (1, 'Arroz', 1.5, 45000.5)"));
        m.exec(QStringLiteral("insert into PRODUTO values (2, 'Feijão', 2, 45001)"));
        m.exec(QStringLiteral("insert into PRODUTO values (3, 'arroz integral', null, null)"));
        m.exec(QStringLiteral("insert into PRODUTO values (4, 'Milho', 0.25, 45002)"));
    }

    // The order by makes row number and CODIGO agree, so after moveTo(2) the current product is 2.
    // Several tests read one for the other.
    std::unique_ptr<Query> openProducts() {
        auto q = m.query(QStringLiteral("select CODIGO, NOME, PESO, CADASTRO from PRODUTO order by CODIGO"));
        q->open();
        return q;
    }

    dbtest::MemoryDatabase m;
};

// Records the events of a query by name, in order.
struct EventLog {
    std::vector<std::string> names;
    // Replaces whatever handlers the query had. The new ones hold a pointer to this log, so the
    // log must exist whenever the query fires an event.
    void watch(Query& q) {
        const std::pair<Query::Event Query::*, const char*> events[] = {
            {&Query::beforeOpen, "beforeOpen"},     {&Query::afterOpen, "afterOpen"},
            {&Query::beforeClose, "beforeClose"},   {&Query::afterClose, "afterClose"},
            {&Query::beforeScroll, "beforeScroll"}, {&Query::afterScroll, "afterScroll"},
            {&Query::beforeEdit, "beforeEdit"},     {&Query::afterEdit, "afterEdit"},
            {&Query::beforeInsert, "beforeInsert"}, {&Query::afterInsert, "afterInsert"},
            {&Query::onNewRecord, "onNewRecord"},   {&Query::beforePost, "beforePost"},
            {&Query::afterPost, "afterPost"},       {&Query::beforeCancel, "beforeCancel"},
            {&Query::afterCancel, "afterCancel"},   {&Query::beforeDelete, "beforeDelete"},
            {&Query::afterDelete, "afterDelete"},
        };
        for (const auto& [member, name] : events)
            q.*member = [this, n = std::string(name)](Query&) { names.push_back(n); };
    }
    // Empties the log as it returns it, so each call gives just the events since the previous one.
    std::vector<std::string> take() { return std::exchange(names, {}); }
};

// Passing nullptr asks SQLite for the connection's first statement, and each one found leads to
// the next. The result is a set so that two snapshots compare equal whatever order SQLite lists
// them in.
std::set<sqlite3_stmt*> statementsOf(sqlite3* db) {
    std::set<sqlite3_stmt*> all;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        all.insert(st);
    return all;
}

} // namespace

TEST_F(QueryTest, ParameterUsedTwiceIsOneParameter) {
    auto q = m.query(QStringLiteral("select NOME from PRODUTO where CODIGO = :Cod or (CODIGO + 1 = :COD + 1 "
                                    "and NOME <> ':x') -- :y\n order by CODIGO"));
    // :Cod and :COD count as one name since case is ignored, while ':x' inside a literal and :y
    // inside a comment are not parameters. With the value 2 both conditions pick product 2, hence
    // the single row.
    ASSERT_EQ(q->paramCount(), 1);
    q->paramByName(QStringLiteral("cod")).setValue(2);
    q->open();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Feijão"));
}

TEST_F(QueryTest, TenThousandParametersEachTakeTheirOwnValue) {
    // More parameters than the server's description of a statement may list for libpq.
    constexpr int count = 10000;
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral(":p%1").arg(i);
    auto q =
        m.query(QStringLiteral("select count(*) n, max(:p1 + :p9999) s from PRODUTO where CODIGO in (%1)")
                    .arg(marks.join(QStringLiteral(", "))));
    // :p1 and :p9999 also stand in the select list, ahead of the in list, but a repeated name adds
    // no parameter.
    ASSERT_EQ(q->paramCount(), count);
    // :pN takes 1000 + N, but for two that name products 2 and 4.
    for (Param& p : q->params())
        p.setValue(p.name().toLower() == QLatin1String("p5000")   ? 2
                   : p.name().toLower() == QLatin1String("p7777") ? 4
                                                                  : 1000 + p.name().mid(1).toInt());
    q->open();
    // Codes go from 1 to 4 and the other values start at 1000, so just the 2 and the 4 match. A
    // value bound to the wrong place would lose a match or spoil the sum below.
    EXPECT_EQ(q->fieldByName(QStringLiteral("N")).asInteger(), 2);
    // :p1 holds 1000 + 1 and :p9999 holds 1000 + 9999, so the sum is 12000. It is the same for
    // both matching rows; max just allows it beside count(*).
    EXPECT_EQ(q->fieldByName(QStringLiteral("S")).asInteger(), 1001 + 10999);
}

TEST_F(QueryTest, TextChangeResetsParameters) {
    auto q = m.query(QStringLiteral("select NOME from PRODUTO where CODIGO = :A"));
    q->paramByName(QStringLiteral("A")).setValue(1);
    // Adding a line parses the whole text again. A keeps its place in the list but loses the 1 it
    // was given, so open() stops at A, the first parameter without a value.
    q->addSql(QStringLiteral("and PESO > :B"));
    ASSERT_EQ(q->paramCount(), 2);
    EXPECT_EQ(q->params()[0].name(), QStringLiteral("A"));
    EXPECT_FALSE(q->params()[0].isAssigned());
    EXPECT_EQ(errorOf([&] { q->open(); }), QStringLiteral("No value for parameter 'A'"));
    EXPECT_EQ(errorOf([&] { q->paramByName(QStringLiteral("C")); }),
              QStringLiteral("Parameter 'C' not found"));
    q->clearSql();
    EXPECT_EQ(q->paramCount(), 0);
}

TEST_F(QueryTest, RepeatedExecSqlKeepsItsPreparedStatement) {
    auto q = m.query(QStringLiteral("update PRODUTO set PESO = :PESO where CODIGO = :CODIGO"));
    q->paramByName(QStringLiteral("PESO")).setValue(9.0);
    q->paramByName(QStringLiteral("CODIGO")).setValue(1);
    q->execSQL();
    EXPECT_EQ(q->rowsAffected(), 1);
    if (!m.sqlite()) return; // the server keeps no prepared statements of ours to count
    // Taken after the first run, when the update is already prepared. Each later run must leave
    // exactly this set, neither adding a statement nor dropping one.
    const auto prepared = statementsOf(m.sqlite()->db());
    for (int code = 2; code <= 5; ++code) {
        // PESO is not set again: its 9 stays from the first run, which is why the final count
        // finds products 1 to 4 with that weight.
        q->paramByName(QStringLiteral("CODIGO")).setValue(code);
        q->execSQL();
        EXPECT_EQ(statementsOf(m.sqlite()->db()), prepared);
    }
    EXPECT_EQ(q->rowsAffected(), 0); // no product 5
    EXPECT_EQ(m.scalar(QStringLiteral("select count(*) from PRODUTO where PESO = 9")).toInt(), 4);
}

TEST_F(QueryTest, OpenNeedsRowsAndExistingNames) {
    auto q = m.query(QStringLiteral("delete from PRODUTO where CODIGO = 99"));
    // A delete returns no columns to read, so open() refuses it, and the failure must leave the
    // query inactive.
    EXPECT_THROW(q->open(), DatabaseError);
    EXPECT_FALSE(q->isActive());
    auto p = openProducts();
    EXPECT_EQ(errorOf([&] { p->fieldByName(QStringLiteral("PRECO")); }),
              QStringLiteral("Field 'PRECO' not found"));
}

TEST_F(QueryTest, FieldsTakeTheirKindsAndValues) {
    // MAIOR and NADA are computed, so no table column declares their type. NADA's condition is
    // never true, which makes its max null. The where and group by leave one row, product 1.
    auto q = m.query(QStringLiteral("select CODIGO, NOME, PESO, CADASTRO, max(PESO) MAIOR, "
                                    "max(case when 1 = 0 then NOME end) NADA from PRODUTO where CODIGO = 1 "
                                    "group by CODIGO, NOME, PESO, CADASTRO"));
    q->open();
    struct Case {
        const char* name;
        FieldKind kind;
        Field::Class cls;
        Variant::Type type;
    };
    const Case cases[] = {
        {"CODIGO", FieldKind::Float, Field::Class::Numeric, Variant::Type::Real},
        {"NOME", FieldKind::Text, Field::Class::Text, Variant::Type::Text},
        {"PESO", FieldKind::Float, Field::Class::Numeric, Variant::Type::Real},
        {"CADASTRO", FieldKind::DateTime, Field::Class::DateTime, Variant::Type::DateTime},
        {"MAIOR", FieldKind::Float, Field::Class::Numeric, Variant::Type::Real}, // from its first value
        {"NADA", FieldKind::Text, Field::Class::Text, Variant::Type::Null},      // no value: text
    };
    ASSERT_EQ(q->fieldCount(), int(std::size(cases)));
    for (const Case& c : cases) {
        const Field& f = q->fieldByName(QString::fromUtf8(c.name));
        EXPECT_EQ(f.kind(), c.kind) << c.name;
        EXPECT_EQ(f.fieldClass(), c.cls) << c.name;
        EXPECT_EQ(f.value().type(), c.type) << c.name;
    }
    // The size comes from the declaration varchar2(30), not from the five letters of the value.
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).size(), 30);
    EXPECT_EQ(q->fieldByName(QStringLiteral("CADASTRO")).asDateTime(), DateTime(45000.5));
    EXPECT_EQ(q->field(0).asInteger(), 1);
}

TEST_F(QueryTest, NavigationAndScrollEvents) {
    auto q = m.query(QStringLiteral("select CODIGO from PRODUTO order by CODIGO"));
    int scrolls = 0;
    q->afterScroll = [&](Query&) { ++scrolls; };
    q->open();
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(q->bof());
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(q->recordCount(), 4);

    std::vector<int> seen;
    // first() fires a scroll even though the query is already on row 1. The fourth next() finds no
    // further row: it sets eof, which ends the loop, and fires nothing. With the one from open()
    // that makes 1 + 1 + 3 = 5.
    for (q->first(); !q->eof(); q->next())
        seen.push_back(int(q->field(0).asInteger()));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(q->recNo(), 4); // next() at the last row stays there
    EXPECT_EQ(scrolls, 1 + 1 + 3);

    q->prior();
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_FALSE(q->eof());
    // moveTo(1) alone is one scroll. The prior() after it has nowhere to go, so it sets bof and
    // fires none.
    q->moveTo(1);
    q->prior();
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);
    q->last();
    // last() sets eof at once, without a next() beyond the final row.
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->field(0).asInteger(), 4);
    q->moveTo(2);
    EXPECT_EQ(q->field(0).asInteger(), 2);
    // Since the count of 5, four calls moved the cursor: prior() to row 3, moveTo(1), last() and
    // moveTo(2). That gives 9.
    EXPECT_EQ(scrolls, 1 + 1 + 3 + 1 + 1 + 1 + 1);
}

TEST_F(QueryTest, LocateByExactMatch) {
    auto q = openProducts();
    struct Case {
        const char* fields;
        std::vector<Variant> values;
        LocateOptions options;
        int found; // CODIGO, 0 when not found
    };
    // The first option ignores case and the second accepts the start of a text. So "arroz" finds
    // nothing by default, product 1 when case is ignored, and product 3, "arroz integral", as a
    // prefix. A null value matches a null field.
    const Case cases[] = {
        {"CODIGO", {Variant(3)}, {}, 3},
        {"codigo", {Variant("2")}, {}, 2}, // numbers compare as numbers
        {"PESO", {Variant(0.25)}, {}, 4},
        {"NOME", {Variant("arroz")}, {}, 0},
        {"NOME", {Variant("arroz")}, {true, false}, 1},
        {"NOME", {Variant("arroz")}, {false, true}, 3},
        {"NOME", {Variant("FEIJ")}, {true, true}, 2},
        {"NOME;PESO", {Variant("Arroz"), Variant(1.5)}, {}, 1},
        {"NOME;PESO", {Variant("Arroz"), Variant(2)}, {}, 0},
        {"PESO", {Variant()}, {}, 3},
        {"CADASTRO", {Variant(DateTime(45001.0))}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Starting each case on the last row shows two things: a match above it is still found, so
        // the search does not just go forward, and a failed search leaves the cursor on 4.
        q->moveTo(4);
        const bool found = q->locate(QString::fromUtf8(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.found != 0);
        EXPECT_EQ(q->field(0).asInteger(), c.found ? c.found : 4);
    }
    // Two fields with one value is an error, not a search on the first field alone.
    EXPECT_THROW(q->locate(QStringLiteral("NOME;PESO"), {Variant("x")}), DatabaseError);
}

TEST_F(QueryTest, EventsFireInOrder) {
    UpdateSql scratch;
    // The statements are bare comments because the test never applies its cached changes; it
    // watches the events alone.
    scratch.modifySql = {QStringLiteral("/* cache only */")};
    scratch.insertSql = {QStringLiteral("/* cache only */")};
    scratch.deleteSql = {QStringLiteral("/* cache only */")};
    auto q = m.query(QStringLiteral("select CODIGO, NOME from PRODUTO order by CODIGO"));
    q->setCachedUpdates(true);
    q->setUpdateObject(&scratch);
    EventLog log;
    log.watch(*q);

    using Steps = std::vector<std::string>;
    // Each step starts from the state the previous one left, so the order of the cases matters.
    // Step 7 calls next() while step 6's edit is open: the post events come first, then the
    // scroll. Cancelling the appended row in step 9 fires no scroll.
    const std::pair<std::function<void()>, Steps> cases[] = {
        {[&] { q->open(); }, {"beforeOpen", "afterOpen", "afterScroll"}},
        {[&] { q->next(); }, {"beforeScroll", "afterScroll"}},
        {[&] { q->insert(); }, {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {[&] { q->post(); }, {"beforePost", "afterPost"}},
        {[&] { q->edit(); }, {"beforeEdit", "afterEdit"}},
        {[&] { q->cancel(); }, {"beforeCancel", "afterCancel"}},
        {[&] { q->edit(); }, {"beforeEdit", "afterEdit"}},
        {[&] { q->next(); }, {"beforePost", "afterPost", "beforeScroll", "afterScroll"}},
        {[&] { q->append(); }, {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}},
        {[&] { q->cancel(); }, {"beforeCancel", "afterCancel"}},
        {[&] { q->remove(); }, {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}},
        {[&] { q->close(); }, {"beforeClose", "afterClose"}},
    };
    int step = 0;
    for (const auto& [action, expected] : cases) {
        action();
        EXPECT_EQ(log.take(), expected) << "step " << step;
        ++step;
    }
}

TEST_F(QueryTest, FailingBeforePostLeavesTheStateUnchanged) {
    auto q = openProducts();
    q->setCachedUpdates(true);
    // Stands for a host's validation. Throwing here must stop the post before anything changes, so
    // the query stays in Edit with the cleared name.
    q->beforePost = [](Query& self) {
        if (self.fieldByName(QStringLiteral("NOME")).isNull())
            throw DatabaseError(QStringLiteral("Nome obrigatório"));
    };
    q->edit();
    q->fieldByName(QStringLiteral("NOME")).clear();
    EXPECT_THROW(q->post(), DatabaseError);
    EXPECT_EQ(q->state(), Query::State::Edit);
    EXPECT_THROW(q->next(), DatabaseError); // moving posts first
    EXPECT_EQ(q->recNo(), 1);
    // Once the name is filled in, the same next() that just failed posts the row and moves on to
    // row 2.
    q->fieldByName(QStringLiteral("NOME")).setValue("Arroz agulhinha");
    q->next();
    EXPECT_EQ(q->state(), Query::State::Browse);
    EXPECT_EQ(q->recNo(), 2);
}

TEST_F(QueryTest, WritingChecksStateAndKind) {
    auto q = openProducts();
    // The reference is taken once and used before and after edit(), so changing state must not
    // replace the field objects.
    Field& peso = q->fieldByName(QStringLiteral("PESO"));
    EXPECT_EQ(errorOf([&] { peso.setValue(1.0); }), QStringLiteral("Dataset not in edit or insert mode"));
    q->setCachedUpdates(true);
    q->edit();
    // Text for a numeric field is converted when it is assigned, so the error comes here and not
    // at the post.
    EXPECT_EQ(errorOf([&] { peso.setAsString(QStringLiteral("abc")); }),
              QStringLiteral("'abc' is not a valid floating point value"));
    peso.setAsString(QStringLiteral("2.5"));
    EXPECT_EQ(peso.value(), Variant(2.5));
    peso.setAsString(QString());
    EXPECT_TRUE(peso.isNull());
    // There is no month 15, so this text can only be read day first.
    q->fieldByName(QStringLiteral("CADASTRO")).setAsString(QStringLiteral("15/12/2026"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("CADASTRO")).asDateTime(), DateTime::fromDate(2026, 12, 15));
}

TEST_F(QueryTest, EditOnAnEmptyDatasetAppends) {
    auto q = m.query(QStringLiteral("select CODIGO, NOME from PRODUTO where 1 = 0"));
    q->setCachedUpdates(true);
    q->open();
    EXPECT_TRUE(q->isEmpty());
    // With no rows, both ends are true at once, so a loop until eof() does not run its body.
    EXPECT_TRUE(q->eof() && q->bof());
    q->edit();
    EXPECT_EQ(q->state(), Query::State::Insert);
    // The pending row counts before it is posted.
    EXPECT_FALSE(q->isEmpty());
    q->fieldByName(QStringLiteral("NOME")).setValue("novo");
    q->post();
    EXPECT_EQ(q->recordCount(), 1);
}

TEST_F(QueryTest, InsertGoesBeforeTheCurrentRowAndAppendAtTheEnd) {
    auto q = openProducts();
    q->setCachedUpdates(true);
    q->moveTo(2);
    q->insert();
    q->field(0).setValue(10);
    q->post();
    // The new row took position 2 and pushed product 2 to 3. There are now five rows, so the
    // append below lands on 6.
    EXPECT_EQ(q->recNo(), 2);
    q->append();
    q->field(0).setValue(20);
    q->post();
    EXPECT_EQ(q->recNo(), 6);
    std::vector<int> order;
    for (q->first(); !q->eof(); q->next())
        order.push_back(int(q->field(0).asInteger()));
    EXPECT_EQ(order, (std::vector<int>{1, 10, 2, 3, 4, 20}));
}

TEST_F(QueryTest, DataSourcesHearTheQueryAndForgetIt) {
    auto q = openProducts();
    auto ds = std::make_unique<DataSource>();
    ds->setDataSet(q.get());
    // The signals are connected after the query was opened, so open() is not in these counts: the
    // single scroll is the next() below.
    int scrolled = 0, changed = 0, states = 0, closed = 0;
    QObject::connect(ds.get(), &DataSource::scrolled, [&] { ++scrolled; });
    QObject::connect(ds.get(), &DataSource::dataChanged, [&](const Field*) { ++changed; });
    QObject::connect(ds.get(), &DataSource::stateChanged, [&] { ++states; });
    QObject::connect(ds.get(), &DataSource::closed, [&] { ++closed; });
    q->setCachedUpdates(true);
    q->next();
    q->edit();
    q->field(1).setValue("x");
    q->post();
    q->close();
    EXPECT_EQ(scrolled, 1);
    // A lower bound, because the number of notifications for one edit is not fixed here, just that
    // the change is heard.
    EXPECT_GE(changed, 1);
    EXPECT_EQ(states, 3); // edit, post, close
    EXPECT_EQ(closed, 1);

    // The data source does not own the query. Destroying the query must clear the pointer, or
    // dataSet() would return a dead object.
    q.reset();
    EXPECT_EQ(ds->dataSet(), nullptr);
    auto other = openProducts();
    ds->setDataSet(other.get());
    ds.reset(); // the query must not notify a destroyed data source
    other->next();
}

TEST_F(QueryTest, RowsStayCompact) {
    // 2,000 rows of 15 columns: texts, numbers and dates.
    QString select = QStringLiteral("select ");
    for (int c = 0; c < 15; ++c)
        select += QStringLiteral("%1N%2 C%2").arg(c ? QStringLiteral(", ") : QString()).arg(c);
    m.exec(QStringLiteral("create table LARGO as with recursive S(N) as (select 1 union all select N + 1 "
                          "from S where N < 2000) select N") +
           [] {
               QString cols;
               // Every third column is text: 3, 6, 9 and 12. With N itself that makes 11 numbers
               // and 4 texts. For c = 2 the piece is ", N * 2 N2", and for c = 3 it is ", 'texto '
               // || N N3".
               for (int c = 1; c < 15; ++c)
                   cols += c % 3 ? QStringLiteral(", N * %1 N%1").arg(c)
                                 : QStringLiteral(", 'texto ' || N N%1").arg(c);
               return cols;
           }() +
           QStringLiteral(" from S"));
    auto q = m.query(QStringLiteral("select * from LARGO"));
    q->open();
    ASSERT_EQ(q->recordCount(), 2000);
    ASSERT_EQ(q->fieldCount(), 15);
    std::size_t valueBytes = 0;
    for (q->first(); !q->eof(); q->next()) {
        for (int c = 0; c < 15; ++c) {
            const Variant v = q->field(c).value();
            // Counts the bare data: a text by its UTF-8 bytes, anything else as 8 bytes. Row 7
            // gives 11 * 8 + 4 * 7 = 116.
            valueBytes += v.type() == Variant::Type::Text ? std::size_t(v.toText().toUtf8().size()) : 8u;
        }
    }
    // Over the 2,000 rows the bare data is 176,000 bytes of numbers and 75,572 of text, so the
    // query may use less than 503,144, about 251 per row, with its own bookkeeping included.
    EXPECT_LT(q->rowBytes(), valueBytes * 2);
}
