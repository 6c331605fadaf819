// The lots' change notices on PostgreSQL: every insert, update or delete of a lot or of one
// of its pre-labels sends the lot's id on the channel lotes_lote, to every connection that
// listens to it. NOTIFY belongs to the transaction: the notice goes out at its commit (the
// same lot once per transaction) and a transaction rolled back sends none. Sending needs
// no right on any table, so the rule runs with the rights of whoever changed the row.
// Every statement is idempotent.
#include "PostgresHostSchema.h"

namespace hostdb::postgres::detail {

QString lotChangeFeedSql() {
    return QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION tarvo_pcp.lote_notifica_alteracao() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP <> 'DELETE' AND NEW.id_lote_separacao IS NOT NULL THEN
    PERFORM pg_catalog.pg_notify('lotes_lote', pg_catalog.trim_scale(NEW.id_lote_separacao)::text);
  END IF;
  -- A deleted row's lot, and the lot an update moved the row out of.
  IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND OLD.id_lote_separacao IS DISTINCT FROM NEW.id_lote_separacao) THEN
    IF OLD.id_lote_separacao IS NOT NULL THEN
      PERFORM pg_catalog.pg_notify('lotes_lote', pg_catalog.trim_scale(OLD.id_lote_separacao)::text);
    END IF;
  END IF;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION tarvo_pcp.lote_notifica_alteracao() FROM PUBLIC;
DROP TRIGGER IF EXISTS lote_separacao_notifica_alteracao ON tarvo_pcp.lote_separacao;
CREATE TRIGGER lote_separacao_notifica_alteracao AFTER INSERT OR UPDATE OR DELETE ON tarvo_pcp.lote_separacao
  FOR EACH ROW EXECUTE FUNCTION tarvo_pcp.lote_notifica_alteracao();
DROP TRIGGER IF EXISTS pre_etiqueta_notifica_alteracao ON tarvo_pcp.pre_etiqueta;
CREATE TRIGGER pre_etiqueta_notifica_alteracao AFTER INSERT OR UPDATE OR DELETE ON tarvo_pcp.pre_etiqueta
  FOR EACH ROW EXECUTE FUNCTION tarvo_pcp.lote_notifica_alteracao();
)SQL");
}

QString hasLotChangeFeedSql() {
    return QStringLiteral(
        "SELECT (SELECT count(*) FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid"
        " WHERE p.oid = to_regprocedure('tarvo_pcp.lote_notifica_alteracao()')"
        " AND (t.tgname, t.tgrelid) IN (('lote_separacao_notifica_alteracao', "
        "to_regclass('tarvo_pcp.lote_separacao')),"
        " ('pre_etiqueta_notifica_alteracao', to_regclass('tarvo_pcp.pre_etiqueta')))) = 2");
}

} // namespace hostdb::postgres::detail
