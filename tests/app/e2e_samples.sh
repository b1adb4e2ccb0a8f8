#!/usr/bin/env bash
# End to end, as a new user: start Vantor with the README's run command under
# a virtual display, with a fresh home folder; load the samples; join them;
# check that "Done." comes and a planhost window holds the joined project.
# Then start it once more from a program folder without planhost: the
# not-installed message shows, the program ends, and its window never shows.
# Screenshots go to OUT (default: BUILD/e2e). Not run by CTest: it needs a
# whole build and takes a minute.
#
#   xvfb-run -a -s '-screen 0 1280x1024x24' tests/app/e2e_samples.sh [BUILD [OUT]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-${VANTOR_BUILD_DIR:-$root/build}}" && pwd)"
out="${2:-$build/e2e}"
mkdir -p "$out"
rm -f "$out"/*.png

home="$(mktemp -d)"
# Processes this script started or made start, ended by their id.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

fail() { echo "e2e: FAILED: $*" >&2; import -window root "$out/failure.png" || true; exit 1; }
shot() { import -window root "$out/$1.png"; echo "e2e: screenshot $out/$1.png"; }

# Waits up to $2 seconds for a visible window whose name matches $1; prints its id.
wait_window() {
  local pattern="$1" seconds="$2" id
  for _ in $(seq 0 $((seconds * 10))); do
    id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -1 || true)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits up to $1 seconds for a visible "Vantor" window other than the main
# window (a message box); prints its id.
wait_message() {
  local seconds="$1" id
  for _ in $(seq 0 $((seconds * 10))); do
    for id in $(xdotool search --onlyvisible --name '^Vantor$' 2>/dev/null); do
      [ "$id" = "${window:-}" ] && continue
      if ! xdotool getwindowgeometry "$id" | grep -q 'Geometry: 536x321'; then echo "$id"; return 0; fi
    done
    sleep 0.1
  done
  return 1
}

# Answers a message box with a key.
answer() {
  xdotool windowfocus --sync "$1" key "$2"
}

# The main window: the visible "Vantor" window of 536 x 321 pixels.
main_window() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Vantor$' 2>/dev/null); do
    if xdotool getwindowgeometry "$id" | grep -q 'Geometry: 536x321'; then echo "$id"; return 0; fi
  done
  return 1
}

# Clicks at a point given in the main window's own pixels.
click_at() {
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.2 click 1
}

# VANTOR_E2E_PREBUILT=1 skips the build step of run.sh and starts the program
# it would start.
if [ "${VANTOR_E2E_PREBUILT:-0}" = 1 ]; then
  echo "e2e: starting $build/bin/vantor with a fresh home $home"
  "$build/bin/vantor" >"$out/vantor.log" 2>&1 &
else
  echo "e2e: starting Vantor (scripts/run.sh) with a fresh home $home"
  VANTOR_BUILD_DIR="$build" "$root/scripts/run.sh" >"$out/vantor.log" 2>&1 &
fi
pids+=($!)
window=""
for _ in $(seq 600); do window="$(main_window || true)"; [ -n "$window" ] && break; sleep 0.2; done
[ -n "$window" ] || fail "the main window did not appear"
sleep 1
shot 1-started

echo "e2e: Load Sample/Example Files"
click_at $((272 + 128)) $((218 + 13))
question="$(wait_message 10)" || fail "no question after loading the samples"
sleep 0.5
shot 2-samples-question
# No: leave the folder closed (Escape answers No).
answer "$question" Escape
sleep 0.5
shot 3-samples-loaded
# Vantor's own window with its list, while nothing covers it (a covered part
# comes out black): the package shows it as Vantor's screenshot.
import -window "$window" "$out/vantor-window.png"

echo "e2e: Start Joining"
click_at $((8 + 260)) $((252 + 13))
planhost=""
done_box=""
for _ in $(seq 1200); do
  if xdotool search --onlyvisible --name '^Application Error$' >/dev/null 2>&1; then
    fail "an error report appeared during the join"
  fi
  [ -z "$planhost" ] && planhost="$(xdotool search --onlyvisible --name ' - Planhost$' 2>/dev/null | tail -1 || true)"
  done_box="$(wait_message 0 || true)"
  [ -n "$done_box" ] && break
  sleep 0.1
done
[ -n "$done_box" ] || fail "the join did not end with a message"
[ -n "$planhost" ] || fail "no planhost window appeared"
pids+=("$(xdotool getwindowpid "$planhost")")
sleep 1
# Give the joined project room to show every task, and keep Vantor in view.
xdotool windowsize "$planhost" 1270 1010 windowmove "$planhost" 5 5
xdotool windowraise "$window" windowraise "$done_box"
sleep 1
shot 4-join-done
answer "$done_box" Return
sleep 1
xdotool windowraise "$planhost"
sleep 0.5
shot 5-joined-project
# The last rows too: into the table, then to its end.
xdotool mousemove --window "$planhost" 300 60 click 1 sleep 0.3 key ctrl+End
sleep 0.5
shot 5b-joined-project-end
import -window "$planhost" "$out/planhost-window.png"
echo "e2e: the join ended with a message; planhost window $(xdotool getwindowname "$planhost")"
kill "${pids[@]}" 2>/dev/null || true
pids=()
sleep 1

echo "e2e: starting Vantor from a program folder without planhost"
lonely="$home/lonely"
mkdir -p "$lonely"
cp -r "$build/bin/vantor" "$build/bin/x" "$build/bin/HAND-M.CUR" "$build/bin/Samples" "$lonely/"
PATH=/usr/bin:/bin "$lonely/vantor" >"$out/lonely.log" 2>&1 &
lonely_pid=$!
pids+=("$lonely_pid")
window=""
message="$(wait_message 30)" || fail "no message without planhost"
sleep 0.5
main_window >/dev/null && fail "the main window showed without planhost"
shot 6-not-installed
answer "$message" Return
for _ in $(seq 100); do kill -0 "$lonely_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$lonely_pid" 2>/dev/null && fail "Vantor did not end after the not-installed message"
echo "e2e: passed; screenshots in $out"
