#!/usr/bin/env bash
# The main job on a host database: lists the current company's production lots through
# the access layer, then opens the demo host, which loads the module and opens
# "Lotes de Produção". Without a display the host renders its window to a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
db="$1"; shift || true
company="${LOTES_COMPANY:-1}"
# A connection string may hold a password: it is never echoed.
case "$db" in
  *=*|postgres://*|postgresql://*) shown="the PostgreSQL database"; arg="CONNINFO" ;;
  *) shown="$db"; arg="$db" ;;
esac

echo "Lots of company $company in $shown:"
build/bin/lotes-db sql "$db" --company "$company" \
  "select l.id_lote_separacao, pr.codigo_produto, pr.descricao, l.data_lote, l.sequencia_lote, l.peso_limite_lote, l.peso_produzido, l.situacao from tarvo_pcp.lote_separacao l join tarvo_ven.produto pr on pr.sequencial_produto = l.sequencial_produto where l.codigo_empresa = tarvo.pkg_tarvo.get_empresa order by l.sequencia_lote desc"
echo

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/lotes-host --db "$db" --company "$company" "$@"
fi
shot="build/lotes-host.png"
build/bin/lotes-host --db "$db" --company "$company" --screenshot "$shot" "$@"
build/bin/lotes-host --db "$db" --company "$company" --print-list build/lotes-list.pdf
echo "No display here: \"Lotes de Produção\" was rendered to $shot and its lot list written to build/lotes-list.pdf."
echo "For the real window run it under a display, e.g.: xvfb-run -a build/bin/lotes-host --db $arg"
