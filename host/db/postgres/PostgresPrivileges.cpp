// What the module's users may do on PostgreSQL, enforced by the server. The users (members
// of tarvo_user) read what the module reads; they update the weight limit and its stamps
// of a lot and the sample mark and its stamps of a pre-label, and delete their own
// accounting log; they run the packages the module calls. Nothing else: no insert, no
// other column, no history row, no password hash, no CREATE. Row-level security keeps each
// user to the lots, pre-labels and history of the companies TARVO.USUARIO_EMPRESA permits
// them, for reading and writing, whatever program they use. The owner of the database
// keeps every right (row-level security does not apply to a table's owner). Every
// statement is idempotent: it also takes a database made before it to these rights.
#include "PostgresHostDatabase.h"
#include "PostgresHostSchema.h"

namespace hostdb::postgres::detail {

QString privilegesSql() {
    return QStringLiteral(R"SQL(
DO $$
DECLARE
  schemas text[] := ARRAY['%1'];
  s text;
  f regprocedure;
BEGIN
  FOREACH s IN ARRAY schemas LOOP
    EXECUTE format('REVOKE CREATE ON SCHEMA %I FROM PUBLIC, tarvo_user, tarvo, operador, supervisor', s);
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO tarvo_user', s);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC, tarvo_user', s);
    EXECUTE format('REVOKE ALL ON ALL FUNCTIONS IN SCHEMA %I FROM PUBLIC, tarvo_user', s);
    IF s <> 'sys' THEN
      EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO tarvo_user', s);
    END IF;
  END LOOP;
  -- The packages the module calls; not the rules' own functions (triggers) nor the
  -- accounting's log, which its rule calls as the owner with the user's name.
  FOR f IN SELECT p.oid::regprocedure FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
            WHERE n.nspname = ANY (schemas)
              AND p.prorettype <> 'trigger'::regtype
              AND p.oid <> 'tarvo_fis.registra_erro_contabilizacao(text, numeric, numeric, text)'::regprocedure LOOP
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO tarvo_user', f);
  END LOOP;
  -- dblink reaches the server as whoever calls it: only the owner's rules use it.
  FOR f IN SELECT p.oid::regprocedure FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid
             AND d.classid = 'pg_proc'::regclass AND d.refclassid = 'pg_extension'::regclass
             JOIN pg_extension e ON e.oid = d.refobjid WHERE e.extname = 'dblink' LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f);
  END LOOP;
END $$;

GRANT UPDATE (peso_limite_lote, usuario_alteracao_peso, data_alteracao_peso) ON tarvo_pcp.lote_separacao TO tarvo_user;
GRANT UPDATE (amostra, amostra_automatica, data_separacao_amostra, user_separacao_amostra)
  ON tarvo_pcp.pre_etiqueta TO tarvo_user;
GRANT DELETE ON tarvo_fis.erro_contabilizacao TO tarvo_user;

-- The accounting's rule logs as the owner, under the name of the user who marked.
ALTER FUNCTION tarvo_pcp.pre_etiqueta_contabiliza_amostra() SECURITY DEFINER;
ALTER FUNCTION tarvo_pcp.pre_etiqueta_contabiliza_amostra() SET search_path = ora, oracle, pg_catalog, pg_temp;

-- The companies a user may work with, as the module's own view reads them.
ALTER TABLE tarvo_pcp.lote_separacao ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON tarvo_pcp.lote_separacao;
CREATE POLICY empresa_permitida ON tarvo_pcp.lote_separacao
  USING (codigo_empresa IN (SELECT ue.codigo_empresa FROM tarvo.usuario_empresa ue
                             WHERE ue.usuario = ora.ora_user()));
-- A pre-label or a history row goes with its lot (which the lots' own rule filters).
ALTER TABLE tarvo_pcp.pre_etiqueta ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON tarvo_pcp.pre_etiqueta;
CREATE POLICY empresa_permitida ON tarvo_pcp.pre_etiqueta
  USING (EXISTS (SELECT 1 FROM tarvo_pcp.lote_separacao l WHERE l.id_lote_separacao = pre_etiqueta.id_lote_separacao));
ALTER TABLE tarvo_pcp.historico_lote ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON tarvo_pcp.historico_lote;
CREATE POLICY empresa_permitida ON tarvo_pcp.historico_lote
  USING (EXISTS (SELECT 1 FROM tarvo_pcp.lote_separacao l WHERE l.id_lote_separacao = historico_lote.id_lote_separacao));
-- Under row-level security the planner uses an index for a condition only when its operator
-- is leakproof. Numeric equality, the keys' type, is not marked so, and every lookup of a lot's
-- pre-labels (and of a company's lots) then read its whole table. Whether two numbers are
-- equal reveals nothing of them but that answer, and the comparison fails for no value.
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) LEAKPROOF;
-- Each user reads and clears the accounting's log of their own marks only.
ALTER TABLE tarvo_fis.erro_contabilizacao ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS proprio_usuario ON tarvo_fis.erro_contabilizacao;
CREATE POLICY proprio_usuario ON tarvo_fis.erro_contabilizacao USING (usuario = ora.ora_user());
)SQL")
        .arg(hostSchemas().join(QStringLiteral("', '")));
}

QString hasPrivilegesSql() {
    return QStringLiteral("SELECT (SELECT count(*) FROM pg_policy WHERE polname IN ('empresa_permitida', "
                          "'proprio_usuario')) = 4"
                          " AND NOT has_schema_privilege('tarvo', 'tarvo_pcp', 'CREATE')"
                          " AND NOT has_table_privilege('tarvo_user', 'tarvo_pcp.lote_separacao', 'INSERT')"
                          " AND (SELECT proleakproof FROM pg_catalog.pg_proc"
                          "       WHERE oid = 'pg_catalog.numeric_eq(numeric, numeric)'::regprocedure)");
}

} // namespace hostdb::postgres::detail
