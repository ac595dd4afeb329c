#!/usr/bin/env bash
# Builds a release and times the register's loads against the large demo database, kept in a
# private MariaDB under .local/bench (generated on first use: a few minutes). Each measure's
# statements are replayed through the mariadb client in the same run, for the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="$ROOT/build-release"
DB="$ROOT/.local/bench"
mkdir -p "$ROOT/.local"

bash scripts/deps.sh
source scripts/mariadb.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target bench_register bench_budget bench_analysis bench_matching bench_grid quillary-demogen

if ! qdb_running "$DB"; then
  PORT="$(cat "$DB.port" 2>/dev/null || qdb_free_port)"
  echo "$PORT" >"$DB.port"
  qdb_start "$DB" "$PORT"
fi
PORT="$(cat "$DB.port")"
if ! qdb_sql "$DB" -e "SELECT 1 FROM payreg.daydata LIMIT 1" 2>/dev/null | grep -q 1; then
  echo "Generating the large demo database ..."
  qdb_create_database "$DB" payreg
  time ("$BUILD/tools/demogen/quillary-demogen" --seed 1 --large | qdb_sql "$DB" payreg)
  qdb_sql "$DB" -e "ANALYZE TABLE payreg.daydata, payreg.startmoney, payreg.BankPayReg, payreg.plantlist, payreg.BudCalendar, payreg.KindList, payreg.sales, payreg.sales_saldo" >/dev/null
fi
# The statement matching's tables (an upgrade; a second run changes nothing).
qdb_sql "$DB" payreg <data/upgrade/003_statement_matching.sql
qdb_sql "$DB" -e "CREATE USER IF NOT EXISTS 'bench'@'127.0.0.1' IDENTIFIED BY 'bench';
  GRANT ALL ON payreg.* TO 'bench'@'127.0.0.1';"
echo "machine: $(nproc) cores, $(uname -m); $(mariadb --version)"
QUILLARY_BENCH_HOST=127.0.0.1 QUILLARY_BENCH_PORT="$PORT" QUILLARY_BENCH_USER=bench \
  QUILLARY_BENCH_PASSWORD=bench QUILLARY_BENCH_DATABASE=payreg QUILLARY_BENCH_CLIENT="$(command -v mariadb)" \
  "$BUILD/bench/bench_register"
QUILLARY_BENCH_HOST=127.0.0.1 QUILLARY_BENCH_PORT="$PORT" QUILLARY_BENCH_USER=bench \
  QUILLARY_BENCH_PASSWORD=bench QUILLARY_BENCH_DATABASE=payreg "$BUILD/bench/bench_budget"
QUILLARY_BENCH_HOST=127.0.0.1 QUILLARY_BENCH_PORT="$PORT" QUILLARY_BENCH_USER=bench \
  QUILLARY_BENCH_PASSWORD=bench QUILLARY_BENCH_DATABASE=payreg "$BUILD/bench/bench_analysis"
QUILLARY_BENCH_HOST=127.0.0.1 QUILLARY_BENCH_PORT="$PORT" QUILLARY_BENCH_USER=bench \
  QUILLARY_BENCH_PASSWORD=bench QUILLARY_BENCH_DATABASE=payreg "$BUILD/bench/bench_matching"
QT_QPA_PLATFORM=offscreen QUILLARY_BENCH_HOST=127.0.0.1 QUILLARY_BENCH_PORT="$PORT" QUILLARY_BENCH_USER=bench \
  QUILLARY_BENCH_PASSWORD=bench QUILLARY_BENCH_DATABASE=payreg "$BUILD/bench/bench_grid"
