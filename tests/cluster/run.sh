#!/usr/bin/env bash
# The program on a three-node MariaDB Galera cluster on loopback (./test.sh --cluster). Loads the
# schema and the demo data through node 1, then checks:
#  1. the batch tool's computations (payment calendar, sales, balance dynamics) run on node 2 and
#     read back on node 3 equal the same computations on one server;
#  2. two users computing the same month at the same time on nodes 2 and 3 both end well and leave
#     exactly the month of one server, in every round;
#  3. an approval on node 2 while node 3 edits the same payments: stamp, record and one notice;
#  4. node 2 cut off from the others (it takes no work), and then stopped, while the program is
#     connected to it: the program moves to node 3, within seconds when it is stopped.
# Prints the rounds and timings. Argument: the build folder (quillary-batch, quillary-demogen,
# tests/cluster_checks built). Exit 0 when every check passed.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
ROUNDS="${QUILLARY_CLUSTER_ROUNDS:-10}"
source "$ROOT/scripts/mariadb.sh"
source "$ROOT/scripts/mailsink.sh"
source "$ROOT/scripts/galera.sh"

# QUILLARY_CLUSTER_BATCH: another build of the batch tool (to compare with an older one).
BATCH="${QUILLARY_CLUSTER_BATCH:-$BUILD/src/batch/quillary-batch}"
DEMOGEN="$BUILD/tools/demogen/quillary-demogen"
CHECKS="$BUILD/tests/cluster_checks"
for f in "$BATCH" "$DEMOGEN" "$CHECKS"; do
  [ -x "$f" ] || { echo "cluster: $f is not built" >&2; exit 1; }
done
[ -f "$GALERA_PROVIDER" ] || { echo "cluster: $GALERA_PROVIDER missing (package galera-4)" >&2; exit 1; }

WORK="$(mktemp -d /tmp/quillary-cluster.XXXXXX)"
chmod 755 "$WORK"  # the state transfer's rsync daemon enters the node folders as nobody
SMTP_PID=""
cleanup() {
  local n
  for n in 1 2 3; do qdb_stop "$WORK/node$n"; done
  qdb_stop "$WORK/single"
  if [ -n "$SMTP_PID" ]; then kill -INT "$SMTP_PID" 2>/dev/null; wait "$SMTP_PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

FAILED=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; FAILED=1; }
now_ms() { date +%s%3N; }

# Ports: SQL, group communication, incremental and full state transfer per node.
declare -A SQL GROUP IST SST
for n in 1 2 3; do
  SQL[$n]=$(qdb_free_port); GROUP[$n]=$(qdb_free_port); IST[$n]=$(qdb_free_port); SST[$n]=$(qdb_free_port)
done
ADDRESS="gcomm://127.0.0.1:${GROUP[1]},127.0.0.1:${GROUP[2]},127.0.0.1:${GROUP[3]}"
start_node() {
  local n="$1" extra="${2:-}"
  galera_start "$WORK/node$n" "${SQL[$n]}" "${GROUP[$n]}" "${IST[$n]}" "${SST[$n]}" "$ADDRESS" $extra
}

t0=$(now_ms)
start_node 1 --wsrep-new-cluster || exit 1
start_node 2 || exit 1
start_node 3 || exit 1
size=$(galera_status "$WORK/node1" wsrep_cluster_size)
echo "cluster: 3 nodes synced in $(( $(now_ms) - t0 )) ms (cluster size $size)"
[ "$size" = 3 ] || { echo "cluster: size $size, not 3" >&2; exit 1; }
SINGLE_PORT=$(qdb_free_port)
qdb_start "$WORK/single" "$SINGLE_PORT" || exit 1

# The same database on node 1 and on the single server; a second user for the month's race.
t0=$(now_ms)
for dir in "$WORK/node1" "$WORK/single"; do
  qdb_demo_build "$dir" payreg "$DEMOGEN" || exit 1
  qdb_create_account "$dir" payreg demo2 demo2 || exit 1
  cols=$(qdb_sql "$dir" -N -e "SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS
                                WHERE TABLE_SCHEMA='payreg' AND TABLE_NAME='LevelList' AND COLUMN_NAME<>'UserName'")
  qdb_sql "$dir" payreg -e "INSERT INTO LevelList (UserName,$cols) SELECT 'demo2',$cols FROM LevelList WHERE UserName='demo'" || exit 1
  qdb_sql "$dir" -e "CREATE OR REPLACE USER 'qtest'@'127.0.0.1' IDENTIFIED BY 'qtest';
                     GRANT ALL ON *.* TO 'qtest'@'127.0.0.1' WITH GRANT OPTION;" || exit 1
done
echo "cluster: schema, demo data and accounts loaded through node 1 in $(( $(now_ms) - t0 )) ms"

# One working folder per place the batch tool runs.
ini() {
  mkdir -p "$WORK/ini-$1"
  printf '[MySQL]\r\nCompName=127.0.0.1\r\nPort=%s\r\n' "$2" >"$WORK/ini-$1/Quillary.INI"
}
ini single "$SINGLE_PORT"
for n in 1 2 3; do ini "node$n" "${SQL[$n]}"; done
batch() {  # batch PLACE USER ARGS...
  local place="$1" user="$2"; shift 2
  QUILLARY_USER="$user" QUILLARY_PASSWORD="$user" "$BATCH" --config "$WORK/ini-$place" "$@"
}
# Rows of the computations; on a node, after what the cluster committed before.
dump() {  # dump DIR WHAT
  local sync=""
  [ "$(basename "$1")" != single ] && sync="SET SESSION wsrep_sync_wait=1;"
  case "$2" in
    budmonth) qdb_sql "$1" payreg -N -e "$sync SELECT * FROM bud_month WHERE BudYear=2006 AND BudMonth=6
                 ORDER BY PlantPrefix, Level1, Level2, Level3, Level4, Level5" ;;
    sales) qdb_sql "$1" payreg -N -e "$sync SELECT * FROM sales_report WHERE UserName='demo'
                 ORDER BY CalcStep, PlantPrefix, CustomerOKPO, PAY_DATE" ;;
    dynamics) qdb_sql "$1" payreg -N -e "$sync SELECT * FROM calctemp WHERE UserName='demo' ORDER BY PlantPrefix, CheckDate" ;;
  esac
}

# 1. Computations on node 2, read on node 3, against one server.
declare -A ARGS=([budmonth]="budmonth --year 2006 --month 6"
                 [sales]="sales --from 01.06.2006 --to 30.06.2006"
                 [dynamics]="dynamics --from 01.06.2006 --to 30.06.2006")
for what in budmonth sales dynamics; do
  t0=$(now_ms); batch single demo ${ARGS[$what]} || fail "$what on the single server"
  t1=$(now_ms); batch node2 demo ${ARGS[$what]} || fail "$what on node 2"
  t2=$(now_ms)
  dump "$WORK/single" "$what" >"$WORK/$what.single"
  dump "$WORK/node3" "$what" >"$WORK/$what.node3"
  rows=$(wc -l <"$WORK/$what.single")
  if [ "$rows" -gt 0 ] && cmp -s "$WORK/$what.single" "$WORK/$what.node3"; then
    pass "$what on node 2 read on node 3 equals one server ($rows rows; $(( t1 - t0 )) ms single, $(( t2 - t1 )) ms node 2)"
  else
    fail "$what on node 2 read on node 3 differs from one server ($rows rows)"
  fi
done
cp "$WORK/budmonth.single" "$WORK/month.expected"

# 2. The same month computed by two users on nodes 2 and 3 at the same time.
conflicts() {  # certification failures and brute-force aborts of nodes 2 and 3 (each one a transaction given up)
  local total=0 n v
  for n in 2 3; do
    for v in wsrep_local_cert_failures wsrep_local_bf_aborts; do
      total=$(( total + $(galera_status "$WORK/node$n" "$v") ))
    done
  done
  echo "$total"
}
good=0
for round in $(seq 1 "$ROUNDS"); do
  before=$(conflicts)
  t0=$(now_ms)
  batch node2 demo budmonth --year 2006 --month 6 2>"$WORK/race2.err" & p2=$!
  batch node3 demo2 budmonth --year 2006 --month 6 2>"$WORK/race3.err" & p3=$!
  wait $p2; rc2=$?; t2=$(now_ms)
  wait $p3; rc3=$?; t3=$(now_ms)
  after=$(conflicts)
  same=1
  for n in 1 2 3; do
    dump "$WORK/node$n" budmonth >"$WORK/month.node$n"
    cmp -s "$WORK/month.expected" "$WORK/month.node$n" || same=0
  done
  echo "round $round: node 2 exit $rc2 after $(( t2 - t0 )) ms, node 3 exit $rc3 after $(( t3 - t0 )) ms," \
       "conflicts met $(( after - before )), month equal on 3 nodes: $([ $same = 1 ] && echo yes || echo no)"
  [ "$rc2" = 0 ] || sed 's/^/  node 2: /' "$WORK/race2.err"
  [ "$rc3" = 0 ] || sed 's/^/  node 3: /' "$WORK/race3.err"
  [ "$rc2" = 0 ] && [ "$rc3" = 0 ] && [ $same = 1 ] && good=$(( good + 1 ))
done
if [ "$good" = "$ROUNDS" ]; then
  pass "two computations of the same month on nodes 2 and 3: $good of $ROUNDS rounds ended well with one consistent month"
else
  fail "two computations of the same month on nodes 2 and 3: only $good of $ROUNDS rounds ended well"
fi

# 3 and 4. The approval against an editor on another node; the move when node 2 stops.
SMTP_PORT=$(qdb_free_port)
qmail_start "$WORK/mail" "$SMTP_PORT"; rc=$?
SMTP_PID=$QMAIL_PID
[ "$rc" = 0 ] || exit 1
if QUILLARY_TEST_HOST=127.0.0.1 QUILLARY_TEST_PORT="${SQL[1]}" QUILLARY_TEST_USER=qtest QUILLARY_TEST_PASSWORD=qtest \
   QUILLARY_TEST_SMTP_PORT="$SMTP_PORT" QUILLARY_TEST_MAILDIR="$WORK/mail" \
   QUILLARY_CLUSTER_NODES="127.0.0.1:${SQL[1]},127.0.0.1:${SQL[2]},127.0.0.1:${SQL[3]}" \
   QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME= "$CHECKS" -o "$WORK/checks.txt,txt" -o -,txt >"$WORK/checks.out" 2>&1; then
  grep -E "^(approval|node cut off|failover)" "$WORK/checks.out"
  pass "approval on node 2 while node 3 edits; node 2 cut off and then stopped: the program moves to node 3"
else
  cat "$WORK/checks.out"
  fail "cluster checks of the program (see above)"
fi

# Node 2 comes back and catches up.
t0=$(now_ms)
if qdb_running "$WORK/node2"; then
  fail "node 2 still runs after the failover check"
elif start_node 2; then
  echo "cluster: node 2 rejoined and synced in $(( $(now_ms) - t0 )) ms"
else
  fail "node 2 did not rejoin"
fi

[ "$FAILED" = 0 ] && echo "cluster: all checks passed" || echo "cluster: checks failed"
exit "$FAILED"
