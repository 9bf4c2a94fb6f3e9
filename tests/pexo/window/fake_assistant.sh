#!/bin/sh
# Stands in for the help viewer: logs its arguments and pid, and keeps what
# the program writes to its standard input, until it is terminated.
log=${FAKE_ASSISTANT_LOG:?}
echo "$$" > "$log.pid"
printf '%s\n' "$*" >> "$log.args"
exec cat >> "$log.stdin"
