#!/usr/bin/env bash
# Builds Quillary and runs every test against a throwaway MariaDB and a loopback SMTP server.
set -uo pipefail
cd "$(dirname "$0")"
ROOT="$(pwd)"
BUILD="${QUILLARY_TEST_BUILD:-$ROOT/build}"

# ./test.sh --sanitize: the same run under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of its own. Leak reports are off (Qt's and the drivers' one-time allocations).
# ./test.sh --cluster: the checks on a three-node MariaDB Galera cluster on loopback instead
# (tests/cluster/run.sh; a few minutes).
CLUSTER=0
if [ "${1:-}" = "--cluster" ]; then
  CLUSTER=1
  shift
fi

SANITIZE=0
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=1
  shift
  BUILD="${QUILLARY_TEST_BUILD:-$ROOT/build-sanitize}"
fi

bash scripts/deps.sh || exit 1
source scripts/mariadb.sh
source scripts/mailsink.sh

CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=Debug)
if [ "$SANITIZE" = 1 ]; then
  CMAKE_ARGS+=("-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
               "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$BUILD" -G Ninja "${CMAKE_ARGS[@]}" >/dev/null || exit 1
cmake --build "$BUILD" -j"$(nproc)" || exit 1
if [ "$CLUSTER" = 1 ]; then
  exec bash tests/cluster/run.sh "$BUILD"
fi

WORK="$(mktemp -d /tmp/quillary-test.XXXXXX)"
SMTP_PID=""
cleanup() {
  qdb_stop "$WORK/db"
  if [ -n "$SMTP_PID" ]; then kill -INT "$SMTP_PID" 2>/dev/null; wait "$SMTP_PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

DB_PORT="$(qdb_free_port)"
qdb_start "$WORK/db" "$DB_PORT" || exit 1
qdb_sql "$WORK/db" -e "
  CREATE USER 'qtest'@'localhost' IDENTIFIED BY 'qtest';
  CREATE USER 'qtest'@'127.0.0.1' IDENTIFIED BY 'qtest';
  GRANT ALL ON *.* TO 'qtest'@'localhost' WITH GRANT OPTION;
  GRANT ALL ON *.* TO 'qtest'@'127.0.0.1' WITH GRANT OPTION;" || exit 1

# The demo database every read-only test looks at; tests that change data make their own.
qdb_create_database "$WORK/db" payreg || exit 1
"$BUILD/tools/demogen/quillary-demogen" --seed 1 | qdb_sql "$WORK/db" payreg || exit 1

# A mail server on loopback that keeps each message as a file.
SMTP_PORT="$(qdb_free_port)"
qmail_start "$WORK/mail" "$SMTP_PORT"; rc=$?
SMTP_PID=$QMAIL_PID
[ "$rc" = 0 ] || exit 1

export QUILLARY_TEST_HOST=127.0.0.1 QUILLARY_TEST_PORT="$DB_PORT"
export QUILLARY_TEST_USER=qtest QUILLARY_TEST_PASSWORD=qtest
export QUILLARY_TEST_SOCKET="$WORK/db/mysqld.sock"
export QUILLARY_TEST_SMTP_PORT="$SMTP_PORT" QUILLARY_TEST_MAILDIR="$WORK/mail"
export QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME=

cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" "$@"
