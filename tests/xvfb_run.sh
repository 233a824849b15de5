#!/bin/sh
# Runs a command under a virtual X server of its own. The server takes a free display number itself and tells it
# through a descriptor (-displayfd), so test programs started side by side never race for one number, as two
# `xvfb-run -a` can. It never resets (-noreset): an X server resets when its last client leaves, and a program that
# connects during the reset (a case's screenshot tool has just left while the program under test starts) is refused.
# The command's exit status is this script's.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/vx-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
tries=0
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ $tries -ge 200 ]; then
    echo "the virtual X server did not start:" >&2
    cat "$dir/server.log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$dir"
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
status=$?
kill "$server" 2>/dev/null
# A server that has not left five seconds after its TERM (seen on a loaded machine, waiting on its clients) is
# killed: the run's status is the command's, and the test must not wait on the server for good.
tries=0
while kill -0 "$server" 2>/dev/null && [ $tries -lt 50 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
kill -9 "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
