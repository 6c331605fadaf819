#!/usr/bin/env bash
# The main job: lists the current company's production lots of a host database
# through the access layer.
set -euo pipefail
cd "$(dirname "$0")/.."
db="$1"; shift || true
company="${LOTES_COMPANY:-1}"
build/bin/lotes-db sql "$db" --company "$company" \
  "select l.id_lote_separacao, pr.codigo_produto, pr.descricao, l.data_lote, l.sequencia_lote, l.peso_limite_lote, l.peso_produzido, l.situacao from tarvo_pcp.lote_separacao l join tarvo_ven.produto pr on pr.sequencial_produto = l.sequencial_produto where l.codigo_empresa = tarvo.pkg_tarvo.get_empresa order by l.sequencia_lote desc" "$@"
