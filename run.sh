#!/usr/bin/env bash
# Starts Quillary on a demo database of its own: installs what is missing, builds, starts (or
# reuses) a private MariaDB under .local/, loads the demo data on first use and runs the program.
#   ./run.sh           start the program
#   ./run.sh --reset   recreate the demo database first
set -euo pipefail
cd "$(dirname "$0")"
ROOT="$(pwd)"
LOCAL="$ROOT/.local"
DB="$LOCAL/db"
WORK="$LOCAL/work"
BUILD="$ROOT/build-release"

RESET=0
for arg in "$@"; do
  case "$arg" in
    --reset) RESET=1 ;;
    *) echo "usage: ./run.sh [--reset]" >&2; exit 2 ;;
  esac
done

bash scripts/deps.sh
source scripts/mariadb.sh
source scripts/mailsink.sh

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target quillary quillary-batch quillary-admin quillary-demogen

mkdir -p "$LOCAL" "$WORK"
if ! qdb_running "$DB"; then
  PORT=3306
  if (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; then PORT="$(cat "$LOCAL/port" 2>/dev/null || qdb_free_port)"; fi
  echo "$PORT" >"$LOCAL/port"
  qdb_start "$DB" "$PORT"
fi
PORT="$(cat "$LOCAL/port")"

if [ "$RESET" = 1 ] || ! qdb_demo_complete "$DB" payreg; then
  echo "Creating the demo database payreg ..."
  qdb_demo_build "$DB" payreg "$BUILD/tools/demogen/quillary-demogen"
  cat <<'TXT'
Demo logins (user / password):
  demo   / demo     every right, access level 10
  viewer / viewer   start balances, day movement, details and the event log only
TXT
fi

# The demo is a real deployment: the server itself enforces each login's rights (applied at every
# start, so a demo database made before keeps up; a run that changes nothing is quick).
qdb_apply_grants "$DB" payreg "$BUILD/src/admin/quillary-admin"

# The branch notices of the demo go to a mail sink on loopback; each message is a file in .local/mail/new.
MAIL="$LOCAL/mail"
SMTP_PORT="$(cat "$LOCAL/smtp-port" 2>/dev/null || true)"
if [ -z "$SMTP_PORT" ] || ! qmail_running "$SMTP_PORT"; then
  SMTP_PORT="$(qdb_free_port)"
  echo "$SMTP_PORT" >"$LOCAL/smtp-port"
  qmail_start "$MAIL" "$SMTP_PORT"
  disown "$QMAIL_PID" 2>/dev/null || true
fi

# The local configuration next to the program's working folder; DefaultUserName survives.
INI="$WORK/Quillary.INI"
LAST_USER=""
[ -f "$INI" ] && LAST_USER="$(sed -n 's/^DefaultUserName=//p' "$INI" | tr -d '\r' | head -n1)"
{
  printf '[main]\r\n'
  printf 'CorpName=ОАО "Колобра"\r\n'
  printf 'SmtpPort=%s\r\n' "$SMTP_PORT"
  printf '[MySQL]\r\n'
  printf 'CompName=127.0.0.1\r\n'
  printf 'Version=5\r\n'
  [ "$PORT" != 3306 ] && printf 'Port=%s\r\n' "$PORT"
  printf 'DefaultUserName=%s\r\n' "${LAST_USER:-demo}"
} >"$INI"

cd "$WORK"
exec "$BUILD/src/app/quillary"
