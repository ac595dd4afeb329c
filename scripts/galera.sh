#!/usr/bin/env bash
# A MariaDB Galera cluster of private nodes on loopback, each in a folder of its own: start, stop,
# wait for sync. Sourced after scripts/mariadb.sh (for qdb_user_args and qdb_sql).
# Each node N uses four ports from GALERA_PORTS_N="sql group ist sst".

GALERA_PROVIDER="${GALERA_PROVIDER:-/usr/lib/galera/libgalera_smm.so}"

# galera_start DIR SQL GROUP IST SST CLUSTER_ADDRESS [--wsrep-new-cluster] — starts a node; the first
# node of a new cluster is started with --wsrep-new-cluster (and initialised), the others join and
# get the data by state transfer (rsync). As root the rsync daemon of the transfer runs as nobody:
# the folders down to the node's data must be enterable by others, and a joiner's data folder
# (empty before its first transfer) writable by nobody.
galera_start() {
  local dir="$1" sql="$2" group="$3" ist="$4" sst="$5" address="$6" bootstrap="${7:-}"
  mkdir -p "$dir/data"
  dir="$(cd "$dir" && pwd)"
  chmod 755 "$dir" "$dir/data"
  if [ -z "$bootstrap" ] && [ "$(id -u)" -eq 0 ] && [ ! -d "$dir/data/mysql" ]; then
    chown nobody: "$dir/data"
  fi
  if [ -n "$bootstrap" ] && [ ! -d "$dir/data/mysql" ]; then
    mariadb-install-db --no-defaults $(qdb_user_args) --auth-root-authentication-method=normal \
      --datadir="$dir/data" --skip-test-db >"$dir/install.log" 2>&1 \
      || { cat "$dir/install.log"; return 1; }
  fi
  mariadbd --no-defaults $(qdb_user_args) --datadir="$dir/data" \
    --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" \
    --port="$sql" --bind-address=127.0.0.1 \
    --lower-case-table-names=1 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --sql-mode=NO_ENGINE_SUBSTITUTION \
    --max-allowed-packet=64M --innodb-buffer-pool-size=128M \
    --innodb-flush-log-at-trx-commit=2 \
    --binlog-format=ROW --innodb-autoinc-lock-mode=2 --default-storage-engine=InnoDB \
    --wsrep-on=ON --wsrep-provider="$GALERA_PROVIDER" --wsrep-cluster-name=quillary \
    --wsrep-cluster-address="$address" --wsrep-node-address=127.0.0.1 \
    --wsrep-node-name="$(basename "$dir")" \
    --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:$group;ist.recv_addr=127.0.0.1:$ist;gcache.size=128M" \
    --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:$sst" \
    --log-error="$dir/mysqld.err" $bootstrap >/dev/null 2>&1 &
  echo $! >"$dir/launcher.pid"
  galera_wait_synced "$dir" 1200
}

# galera_wait_synced DIR TENTHS — until the node answers and reports Synced (or its server ends).
galera_wait_synced() {
  local dir="$1" tenths="${2:-600}" i state pid
  pid=$(cat "$dir/launcher.pid" 2>/dev/null || true)
  for i in $(seq 1 "$tenths"); do
    state=$(qdb_sql "$dir" -N -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2)
    [ "$state" = Synced ] && return 0
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "Galera node $dir did not reach Synced; see $dir/mysqld.err" >&2
  tail -30 "$dir/mysqld.err" >&2 || true
  return 1
}

# galera_status DIR NAME — one wsrep status value of the node.
galera_status() {
  qdb_sql "$1" -N -e "SHOW STATUS LIKE '$2'" 2>/dev/null | cut -f2
}
