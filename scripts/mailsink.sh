#!/usr/bin/env bash
# A loopback SMTP server that keeps each message as a file (aiosmtpd's Mailbox: DIR/new/*).
# Sourced by run.sh and test.sh.

# qmail_start DIR PORT — starts the server in the background; its pid is in QMAIL_PID.
qmail_start() {
  local dir="$1" port="$2"
  mkdir -p "$dir"/{tmp,new,cur}  # Mailbox only makes these for a folder it creates
  /usr/bin/python3 -m aiosmtpd -n -l "127.0.0.1:$port" -c aiosmtpd.handlers.Mailbox "$dir" \
    >"$dir/smtp.log" 2>&1 </dev/null &
  QMAIL_PID=$!
  local i
  for i in $(seq 1 100); do
    (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "The mail server did not start; see $dir/smtp.log" >&2
  return 1
}

qmail_running() {
  (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null
}
