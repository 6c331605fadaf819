// Cached updates: the change log, applying it through the update statements, retrying
// after a failure, and writing at once without a cache.
#include "support/MemoryDatabase.h"

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/UpdateSql.h"

#include "support/ErrorText.h"

#include <gtest/gtest.h>

using namespace dbaccess;

using dbtest::errorOf;

namespace {

// Edits rows through a Query that holds its changes in a log until applyUpdates sends them through
// the texts of an UpdateSql, and checks the table and the cache at each stage. The fixture starts
// from three stored rows and an open cached query; stored() reads the table through a second
// query, while cached() walks the query under test, so comparing them shows what has been written.
// The usual order is edit, post, applyUpdates, commitUpdates, where only the commit clears the log
// and cancelUpdates drops it instead. The last tests read rows again from the database while some
// are being changed.
class CachedUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The CHECK gives the tests a write the database refuses: any negative QTD.
        m.exec(QStringLiteral("create table ITEM (ID number primary key, NOME varchar2(30), "
                              "QTD number check (QTD >= 0))"));
        m.exec(QStringLiteral("insert into ITEM values (1, 'um', 10)"));
        m.exec(QStringLiteral("insert into ITEM values (2, 'dois', 20)"));
        m.exec(QStringLiteral("insert into ITEM values (3, 'tres', 30)"));
        // Both entries form one statement. It sets ID as well, so the row has to be found by
        // :OLD_ID, the value as read, and not by :ID.
        update.modifySql = {QStringLiteral("update ITEM set ID = :ID, NOME = :NOME, QTD = :QTD"),
                            QStringLiteral(" where ID = :OLD_ID")};
        update.insertSql = {QStringLiteral("insert into ITEM (ID, NOME, QTD) values (:ID, :NOME, :QTD)")};
        update.deleteSql = {QStringLiteral("delete from ITEM where ID = :OLD_ID")};
        q = m.query(QStringLiteral("select ID, NOME, QTD from ITEM order by ID"));
        q->setCachedUpdates(true);
        q->setUpdateObject(&update);
        q->open();
    }

    // The table's rows as "ID:NOME:QTD", by ID.
    QStringList stored() {
        // A separate query, so neither the position nor the cache of q is touched and only rows
        // really in the table show up.
        auto r = m.query(QStringLiteral("select ID, NOME, QTD from ITEM order by ID"));
        r->open();
        QStringList rows;
        // A null column leaves its part empty: a row with no QTD reads "9:nove:".
        for (; !r->eof(); r->next())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(r->field(0).asString(), r->field(1).asString(), r->field(2).asString());
        return rows;
    }

    // The cached rows, in dataset order.
    QStringList cached() {
        QStringList rows;
        // This leaves q past its last row, so a test that goes on with a certain row must call
        // moveTo first.
        for (q->first(); !q->eof(); q->next())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(q->field(0).asString(), q->field(1).asString(), q->field(2).asString());
        return rows;
    }

    // recNo is the position in dataset order, counted from 1, and not the ID. The post puts the
    // change in the log, or writes it at once when caching is off.
    void setRow(int recNo, const char* nome, double qtd) {
        q->moveTo(recNo);
        q->edit();
        q->fieldByName(QStringLiteral("NOME")).setValue(nome);
        q->fieldByName(QStringLiteral("QTD")).setValue(qtd);
        q->post();
    }

    // Members are destroyed in reverse order: q goes first, then the update object it was given,
    // then the database it reads.
    dbtest::MemoryDatabase m;
    UpdateSql update;
    std::unique_ptr<Query> q;
};

} // namespace

TEST_F(CachedUpdatesTest, EditInsertAndDeleteAreAppliedAndCommitted) {
    setRow(1, "UM", 11);
    q->append();
    q->fieldByName(QStringLiteral("ID")).setValue(4);
    q->fieldByName(QStringLiteral("NOME")).setValue("quatro");
    q->fieldByName(QStringLiteral("QTD")).setValue(40);
    q->post();
    q->moveTo(2);
    q->remove();
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(stored(), (QStringList{"1:um:10", "2:dois:20", "3:tres:30"})); // nothing written yet

    q->applyUpdates();
    // No transaction was open before the call, so none may be left open after it.
    EXPECT_FALSE(m.db.inTransaction());
    EXPECT_EQ(stored(), (QStringList{"1:UM:11", "3:tres:30", "4:quatro:40"}));
    EXPECT_TRUE(q->updatesPending()); // until committed
    q->commitUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(cached(), stored());
    q->moveTo(1);
    // The commit makes the applied values the new starting point: the old value is now "UM", no
    // longer the "um" first read.
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).oldValue(), Variant("UM"));
}

TEST_F(CachedUpdatesTest, OldValueIsTheValueAsRead) {
    setRow(2, "DOIS", 21);
    // A second post on the same row must not move the old value: it stays "dois" and does not
    // become the "DOIS" of the first post.
    setRow(2, "Dois", 22);
    Query::UpdateKind kind{};
    ASSERT_TRUE(q->currentRowUpdateKind(kind));
    EXPECT_EQ(kind, Query::UpdateKind::Modified);
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).value(), Variant("Dois"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).oldValue(), Variant("dois"));
    q->edit();
    q->fieldByName(QStringLiteral("QTD")).setValue(23);
    // The same holds during an edit: 20 as read, not the 22 posted before. A statement that finds
    // its row by old values depends on this.
    EXPECT_EQ(q->fieldByName(QStringLiteral("QTD")).oldValue(), Variant(20.0));
    q->cancel();

    q->append();
    // An appended row was never read, so its old values are null, and they stay null after the
    // post.
    EXPECT_TRUE(q->fieldByName(QStringLiteral("NOME")).oldValue().isNull());
    q->fieldByName(QStringLiteral("ID")).setValue(9);
    q->post();
    EXPECT_TRUE(q->fieldByName(QStringLiteral("ID")).oldValue().isNull());
    ASSERT_TRUE(q->currentRowUpdateKind(kind));
    EXPECT_EQ(kind, Query::UpdateKind::Inserted);
    q->edit(); // a changed inserted row stays inserted
    q->fieldByName(QStringLiteral("NOME")).setValue("nove");
    q->post();
    ASSERT_TRUE(q->currentRowUpdateKind(kind));
    EXPECT_EQ(kind, Query::UpdateKind::Inserted);

    q->applyUpdates();
    q->commitUpdates();
    // Row 9 was posted twice but goes out as one insert carrying the final NOME. Its QTD is null,
    // which the CHECK accepts because a check only fails on false.
    EXPECT_EQ(stored(), (QStringList{"1:um:10", "2:Dois:22", "3:tres:30", "9:nove:"}));
}

TEST_F(CachedUpdatesTest, FailedApplyKeepsTheLogForARetry) {
    setRow(1, "UM", 11);
    setRow(3, "TRES", -1); // breaks the CHECK constraint
    EXPECT_THROW(q->applyUpdates(), DatabaseError);
    // The call began with no transaction open, so it has to end its own even when it throws.
    EXPECT_FALSE(m.db.inTransaction());
    EXPECT_EQ(stored(), (QStringList{"1:um:10", "2:dois:20", "3:tres:30"})); // first change rolled back
    EXPECT_TRUE(q->updatesPending());
    // The failed row still has 30 as its old value, so correcting it changes the same log entry
    // instead of starting from -1.
    EXPECT_EQ(q->fieldByName(QStringLiteral("QTD")).oldValue(), Variant(30.0));

    // Replaces the -1 in the log with 33. The second apply must send row 1 again too, since its
    // first update was undone.
    setRow(3, "TRES", 33);
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(stored(), (QStringList{"1:UM:11", "2:dois:20", "3:TRES:33"}));
}

TEST_F(CachedUpdatesTest, InsideTheCallersTransactionRollbackIsTheCallers) {
    setRow(1, "UM", 11);
    setRow(2, "DOIS", -5);
    m.db.startTransaction();
    EXPECT_THROW(q->applyUpdates(), DatabaseError);
    // The transaction belongs to the caller and may hold other work, so a failing apply must leave
    // it open for the caller to end.
    EXPECT_TRUE(m.db.inTransaction());
    m.db.rollback();
    EXPECT_EQ(stored(), (QStringList{"1:um:10", "2:dois:20", "3:tres:30"}));
    // Rolling back the database does not touch the log; the changes can still be applied later.
    EXPECT_TRUE(q->updatesPending());
}

TEST_F(CachedUpdatesTest, RowGoneMeanwhileIsNeverReportedAsSaved) {
    setRow(2, "DOIS", 21);
    q->moveTo(3);
    q->remove();
    // The update for ID 2 now matches no row. The database does not treat that as an error, so the
    // query has to notice it and raise "Update failed" itself.
    m.exec(QStringLiteral("delete from ITEM where ID = 2")); // another workstation
    EXPECT_EQ(errorOf([&] { q->applyUpdates(); }), QStringLiteral("Update failed"));
    EXPECT_TRUE(q->updatesPending());
    // ID 3 is still stored although its delete was in the same log: nothing of a failed apply
    // remains.
    EXPECT_EQ(stored(), (QStringList{"1:um:10", "3:tres:30"}));

    m.exec(QStringLiteral("delete from ITEM where ID = 3"));
    // Now the same for a delete that finds no row. Cancelling brings back the rows as read, so
    // position 3 is ID 3 again although the table holds only ID 1. The change to row 1 is valid,
    // which leaves the delete as the cause of the failure.
    q->cancelUpdates();
    setRow(1, "UM", 1);
    q->moveTo(3);
    q->remove();
    EXPECT_EQ(errorOf([&] { q->applyUpdates(); }), QStringLiteral("Update failed"));
}

TEST_F(CachedUpdatesTest, CancelUpdatesRestoresWhatWasRead) {
    setRow(1, "UM", 11);
    q->moveTo(2);
    q->remove();
    q->moveTo(1);
    q->insert();
    q->fieldByName(QStringLiteral("ID")).setValue(7);
    q->post();
    // insert puts the new row before the current one, so ID 7 comes first; its unset columns are
    // null and print as "7::".
    EXPECT_EQ(cached(), (QStringList{"7::", "1:UM:11", "3:tres:30"}));
    // Three rows read, less one removed, plus one inserted.
    EXPECT_EQ(q->recordCount(), 3);
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(cached(), (QStringList{"1:um:10", "2:dois:20", "3:tres:30"}));
}

TEST_F(CachedUpdatesTest, RemovingAnInsertedRowDropsItsEntry) {
    q->append();
    q->fieldByName(QStringLiteral("ID")).setValue(5);
    q->post();
    // The row never reached the table, so its insert and its removal cancel out and no delete
    // statement is left to send.
    q->remove();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->recordCount(), 3);
}

TEST_F(CachedUpdatesTest, CommentOnlyStatementsKeepRowsInTheCache) {
    UpdateSql scratch;
    // With nothing to execute, no row can be reported as changed, yet this must not count as
    // "Update failed" the way a missing row does.
    scratch.modifySql = {QStringLiteral("/* inserido para permitir alterar */")};
    scratch.insertSql = {QStringLiteral("/* inserido para permitir inserir */")};
    scratch.deleteSql = {QStringLiteral("-- inserido para permitir excluir")};
    // The false condition yields the columns without rows, which makes the query an editable list
    // held in memory.
    auto criteria = m.query(QStringLiteral("select NOME CAMPO, NOME OPERADOR from ITEM where 1 = 0"));
    criteria->setCachedUpdates(true);
    criteria->setUpdateObject(&scratch);
    criteria->open();
    for (const char* campo : {"A", "B", "C"}) {
        criteria->append();
        criteria->fieldByName(QStringLiteral("CAMPO")).setValue(campo);
        criteria->post();
    }
    criteria->moveTo(2);
    criteria->edit();
    criteria->fieldByName(QStringLiteral("OPERADOR")).setValue("IGUAL");
    criteria->post();
    criteria->moveTo(1);
    criteria->remove();
    criteria->applyUpdates();
    criteria->commitUpdates();
    // Of A, B and C, B got the operator and A was removed. B and C remain, so the first row is B
    // with IGUAL.
    EXPECT_EQ(criteria->recordCount(), 2);
    criteria->first();
    EXPECT_EQ(criteria->field(1).asString(), QStringLiteral("IGUAL"));
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(CachedUpdatesTest, UpdateParameterMustNameAField) {
    // The prefix OLD_ asks for the old value of a field CODIGO, which the select does not have.
    // The error names the parameter in full, prefix included.
    update.modifySql = {QStringLiteral("update ITEM set NOME = :NOME where ID = :OLD_CODIGO")};
    setRow(1, "UM", 11);
    EXPECT_EQ(errorOf([&] { q->applyUpdates(); }),
              QStringLiteral("Parameter 'OLD_CODIGO' of the update statement matches no field"));
    EXPECT_TRUE(q->updatesPending());
}

TEST_F(CachedUpdatesTest, WithoutCacheChangesAreWrittenAtOnce) {
    q->setCachedUpdates(false);
    setRow(2, "DOIS", 21);
    EXPECT_EQ(stored(), (QStringList{"1:um:10", "2:DOIS:21", "3:tres:30"}));
    // A direct write moves the old value on at once; no commitUpdates is needed.
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).oldValue(), Variant("DOIS"));

    // A failing write raises and leaves the row in edit with the values typed.
    q->edit();
    q->fieldByName(QStringLiteral("QTD")).setValue(-3);
    EXPECT_THROW(q->post(), DatabaseError);
    EXPECT_EQ(q->state(), Query::State::Edit);
    EXPECT_EQ(q->fieldByName(QStringLiteral("QTD")).value(), Variant(-3.0));
    q->cancel();

    q->moveTo(1);
    q->remove();
    EXPECT_EQ(stored(), (QStringList{"2:DOIS:21", "3:tres:30"}));

    // With neither a cache nor an update object there is nowhere to write. edit is still allowed,
    // and the refusal comes from post, which leaves the row in edit.
    auto readOnly = m.query(QStringLiteral("select ID from ITEM"));
    readOnly->open();
    readOnly->edit();
    EXPECT_EQ(errorOf([&] { readOnly->post(); }), QStringLiteral("Cannot modify a read-only dataset"));
    EXPECT_EQ(readOnly->state(), Query::State::Edit);
}

TEST(CachedBlobTest, ModifiedFlagFollowsWritesAndStates) {
    dbtest::MemoryDatabase m;
    m.exec(QStringLiteral("create table IMAGEM (ID number, DADOS blob)"));
    m.exec(QStringLiteral("insert into IMAGEM values (1, null)"));
    auto q = m.query(QStringLiteral("select ID, DADOS from IMAGEM"));
    // No update object is set, because the posts here stay in the cache and are never applied.
    q->setCachedUpdates(true);
    q->open();
    // The reference is used across edit, post and cancel, so these must not replace the field
    // object.
    Field& dados = q->fieldByName(QStringLiteral("DADOS"));
    ASSERT_TRUE(dados.isBlob());
    q->edit();
    EXPECT_FALSE(dados.modified());
    dados.setValue(Variant::fromBytes(QByteArray("BM\x01\x02", 4)));
    EXPECT_TRUE(dados.modified());
    q->post();
    EXPECT_FALSE(dados.modified());
    EXPECT_EQ(dados.value().toBytes(), QByteArray("BM\x01\x02", 4));
    q->edit();
    // Clearing counts as a write, just as setting a value does; both post and cancel reset the
    // flag.
    dados.clear();
    EXPECT_TRUE(dados.modified());
    q->cancel();
    EXPECT_FALSE(dados.modified());
}

// ---- rows read again from the database ----

namespace {

using ReadAgainTest = CachedUpdatesTest;

TEST_F(ReadAgainTest, RefreshedRowsTakeTheStoredValuesWhereTheyStandAndEditedRowsAreLeftAlone) {
    q->moveTo(2);
    // Column 2, counted from 0, is QTD, and true sorts it downwards. Positions and IDs now differ:
    // position 3 is ID 1.
    q->sortRows({{2, true}}); // 30, 20, 10: row 2 stays current
    std::vector<int> repainted;
    DataSource source;
    source.setDataSet(q.get());
    QObject::connect(&source, &DataSource::rowRefreshed, [&](int row) { repainted.push_back(row); });
    int scrolls = 0;
    q->afterScroll = [&](Query&) { ++scrolls; };
    q->moveTo(3);
    q->edit(); // row 1 (ID 1) is being edited
    q->fieldByName(QStringLiteral("NOME")).setValue("meu");
    // Forgets the scroll caused by moveTo above, so that only refreshRows is measured.
    scrolls = 0;

    // Changes all three stored rows, so that "dois:20" at the end shows that a row not in fresh is
    // left as it was.
    m.exec(QStringLiteral("update ITEM set NOME = 'outro', QTD = 5"));
    // The columns come in another order than in q, so values have to be matched by name; by
    // position the 5 would land in NOME.
    auto fresh = m.query(QStringLiteral("select ID, QTD, NOME from ITEM where ID in (1, 3, 7)"));
    fresh->open();
    EXPECT_EQ(q->refreshRows(QStringLiteral("ID"), *fresh), 1); // 3 only: 1 is edited, 7 is not listed
    // The signal counts rows from 0: ID 3 stands first after the sort.
    EXPECT_EQ(repainted, std::vector<int>{0});
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(q->state(), Query::State::Edit);
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).asString(), "meu");
    q->cancel();
    // ID 3 keeps its place although its QTD of 5 is now the lowest, as a refresh does not sort
    // again. ID 1 goes back to what was first read, not to "outro".
    EXPECT_EQ(cached(), (QStringList{"3:outro:5", "2:dois:20", "1:um:10"}));
}

TEST_F(ReadAgainTest, ACurrentRowReadAgainKeepsOnlyWhatTheUserChanged) {
    struct Case {
        const char* name;
        bool posted; // the user's change posted to the log (a save that failed) or still edited
    } const cases[] = {{"edit in progress", false}, {"posted, not applied", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q->close();
        // Puts the stored row back for each case, since the case before leaves it as "novo" with
        // 99.
        m.exec(QStringLiteral("update ITEM set NOME = 'um', QTD = 10 where ID = 1"));
        q->open();
        q->edit();
        q->fieldByName(QStringLiteral("QTD")).setValue(99);
        if (c.posted) q->post();
        // The 99 is now in the log and the new edit has changed nothing yet, so the reread must
        // recognise the user's change from the log as well.
        if (c.posted) q->edit();

        m.exec(QStringLiteral("update ITEM set NOME = 'novo', QTD = 40 where ID = 1"));
        auto fresh = m.query(QStringLiteral("select NOME, QTD, ID from ITEM where ID = 1"));
        fresh->open();
        // QTD was read as 10, typed as 99 and is now stored as 40: the 99 stays and 40 becomes its
        // old value. NOME was not typed, so both its values become "novo".
        q->rereadCurrentRow(*fresh);
        EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).asString(), "novo");
        EXPECT_EQ(q->fieldByName(QStringLiteral("QTD")).asInteger(), 99);
        EXPECT_EQ(q->fieldByName(QStringLiteral("QTD")).oldValue().toInt(), 40);
        EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).oldValue().toText(), "novo");
        q->post();
        q->applyUpdates();
        q->commitUpdates();
        // The update writes every column, so a stale "um" in the cache would have overwritten the
        // other change to NOME.
        EXPECT_EQ(stored().front(), "1:novo:99");
    }
}

} // namespace
