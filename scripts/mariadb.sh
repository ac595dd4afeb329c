#!/usr/bin/env bash
# A private MariaDB instance in a folder: start, stop, client. Sourced by run.sh and test.sh.
# The server listens on loopback only, with the settings the program's statements need.

qdb_user_args() {
  if [ "$(id -u)" -eq 0 ]; then echo "--user=root"; else echo "--user=$(id -un)"; fi
}

# qdb_start DIR PORT — initialises DIR/data on first use and starts the server.
qdb_start() {
  local dir="$1" port="$2"
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  if [ ! -d "$dir/data/mysql" ]; then
    mariadb-install-db --no-defaults $(qdb_user_args) --auth-root-authentication-method=normal \
      --datadir="$dir/data" --skip-test-db >"$dir/install.log" 2>&1 \
      || { cat "$dir/install.log"; return 1; }
  fi
  mariadbd --no-defaults $(qdb_user_args) --datadir="$dir/data" \
    --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" \
    --port="$port" --bind-address=127.0.0.1 \
    --lower-case-table-names=1 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --sql-mode=NO_ENGINE_SUBSTITUTION \
    --max-allowed-packet=64M --innodb-buffer-pool-size=512M \
    --innodb-flush-log-at-trx-commit=2 \
    --log-error="$dir/mysqld.err" >/dev/null 2>&1 &
  local i
  for i in $(seq 1 300); do
    if mariadb-admin --no-defaults -S "$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  echo "MariaDB did not start; see $dir/mysqld.err" >&2
  tail -20 "$dir/mysqld.err" >&2 || true
  return 1
}

qdb_running() {
  mariadb-admin --no-defaults -S "$1/mysqld.sock" -uroot ping >/dev/null 2>&1
}

qdb_stop() {
  local dir="$1"
  if [ -S "$dir/mysqld.sock" ]; then
    mariadb-admin --no-defaults -S "$dir/mysqld.sock" -uroot shutdown >/dev/null 2>&1 || true
  fi
  if [ -f "$dir/mysqld.pid" ]; then
    local pid; pid=$(cat "$dir/mysqld.pid" 2>/dev/null || true)
    if [ -n "$pid" ]; then
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
}

# qdb_sql DIR [args...] — the mariadb client as root on the instance's socket.
qdb_sql() {
  local dir="$1"; shift
  mariadb --no-defaults -S "$dir/mysqld.sock" -uroot --default-character-set=utf8mb4 "$@"
}

# qdb_free_port — a free TCP port on loopback.
qdb_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# qdb_create_database DIR NAME — drops and creates NAME with the schema and every upgrade, in the
# order of their names (each is safe on a database made from the current schema).
qdb_create_database() {
  local dir="$1" name="$2" root upgrade
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  qdb_sql "$dir" -e "DROP DATABASE IF EXISTS \`$name\`; CREATE DATABASE \`$name\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
  qdb_sql "$dir" "$name" <"$root/data/schema.sql" || return 1
  for upgrade in "$root"/data/upgrade/*.sql; do
    [ -e "$upgrade" ] || continue
    qdb_sql "$dir" "$name" <"$upgrade" || return 1
  done
}

# qdb_create_accounts DIR DATABASE USER PASSWORD... — database accounts with the program's grants.
qdb_create_account() {
  local dir="$1" db="$2" user="$3" password="$4" host
  for host in localhost 127.0.0.1 '%'; do
    qdb_sql "$dir" -e "CREATE OR REPLACE USER '$user'@'$host' IDENTIFIED BY '$password';
      GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, CREATE TEMPORARY TABLES ON \`$db\`.* TO '$user'@'$host';"
  done
}

# qdb_apply_grants DIR NAME ADMIN — every login of NAME gets the privileges of its rights and no
# more (quillary-admin grants --apply, as root through the socket).
qdb_apply_grants() {
  local dir="$1" name="$2" admin="$3"
  "$admin" grants --apply --socket "$dir/mysqld.sock" --user root --database "$name" >/dev/null
}

# The demo database is complete only once its last step has run: the mark file is written last,
# so an interrupted load is rebuilt by the next start instead of being taken for a finished one.
qdb_demo_mark() { echo "$1/demo-$2.complete"; }

qdb_demo_complete() {
  local dir="$1" name="$2"
  [ -f "$(qdb_demo_mark "$dir" "$name")" ] && qdb_sql "$dir" -e "USE \`$name\`" 2>/dev/null
}

# qdb_demo_build DIR NAME DEMOGEN — schema, demo rows and the demo accounts; the mark comes last.
qdb_demo_build() {
  local dir="$1" name="$2" demogen="$3"
  rm -f "$(qdb_demo_mark "$dir" "$name")"
  qdb_create_database "$dir" "$name" || return 1
  ( set -o pipefail; "$demogen" --seed 1 | qdb_sql "$dir" "$name" ) || return 1
  qdb_create_account "$dir" "$name" demo demo || return 1
  qdb_create_account "$dir" "$name" viewer viewer || return 1
  touch "$(qdb_demo_mark "$dir" "$name")"
}
