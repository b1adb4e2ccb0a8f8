#!/usr/bin/env bash
# End to end, as a new user with plans from other programs: start the built
# Vantor under a virtual display with a fresh home folder, add one file of
# each kind of ../shared/others that planhost reads (GanttProject, Planner,
# an older Planner file, ProjectLibre, TaskJuggler's Project XML) through
# "Add Project File(s)", typing their names into the file dialog, join them,
# and check that "Done." comes and the planhost window shows as many rows as
# the files hold tasks (counted with planhost --save-as on each file).
# Screenshots go to OUT (default: BUILD/e2e-others). Not run by CTest: it
# needs a whole build and the shared files.
#
#   xvfb-run -a -s '-screen 0 1600x1000x24' tests/app/e2e_otherplans.sh [BUILD [OUT]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-${VANTOR_BUILD_DIR:-$root/build}}" && pwd)"
out="${2:-$build/e2e-others}"
others="$root/../shared/others"
files=(HouseBuildingSample.gan kitchen.planner gantt-view.mrproject projectlibre.pod taskjuggler-ToDo-List_todolist.xml)
[ -d "$others" ] || { echo "e2e: $others is missing" >&2; exit 2; }
mkdir -p "$out"
rm -f "$out"/*.png

home="$(mktemp -d)"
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

# The tasks the join must bring: what planhost itself reads from each file.
expected=0
for name in "${files[@]}"; do
  QT_QPA_PLATFORM=offscreen "$build/bin/planhost" --save-as "$home/count.xml" "$others/$name" || fail "planhost cannot read $name"
  # Rows of the saved file, less its project summary.
  expected=$((expected + $(grep -c '<Task>' "$home/count.xml") - 1))
done
echo "e2e: the files hold $expected tasks"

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

# The main window: the visible "Vantor" window of 536 x 321 pixels.
main_window() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Vantor$' 2>/dev/null); do
    if xdotool getwindowgeometry "$id" | grep -q 'Geometry: 536x321'; then echo "$id"; return 0; fi
  done
  return 1
}

# A visible "Vantor" window other than the main window (a message box).
message_box() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Vantor$' 2>/dev/null); do
    [ "$id" = "$window" ] && continue
    echo "$id"
    return 0
  done
  return 1
}

click_at() {
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.2 click 1
}

"$build/bin/vantor" >"$out/vantor.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 600); do window="$(main_window || true)"; [ -n "$window" ] && break; sleep 0.2; done
[ -n "$window" ] || fail "the main window did not appear"
sleep 1

echo "e2e: Add Project File(s)"
click_at $((8 + 128)) $((188 + 13))
dialog="$(wait_window '^Add File' 10)" || fail "no file dialog"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 10 "$others/"
xdotool key Return
sleep 1
names=""
for name in "${files[@]}"; do names+="\"$name\" "; done
xdotool type --delay 10 "$names"
sleep 0.5
shot 1-file-dialog
xdotool key Return
sleep 1
shot 2-files-listed

echo "e2e: Start Joining"
click_at $((8 + 260)) $((252 + 13))
planhost=""
done_box=""
for _ in $(seq 1200); do
  if xdotool search --onlyvisible --name '^Application Error$' >/dev/null 2>&1; then
    fail "an error report appeared during the join"
  fi
  [ -z "$planhost" ] && planhost="$(xdotool search --onlyvisible --name ' - Planhost$' 2>/dev/null | tail -1 || true)"
  done_box="$(message_box || true)"
  [ -n "$done_box" ] && break
  sleep 0.1
done
[ -n "$done_box" ] || fail "the join did not end with a message"
[ -n "$planhost" ] || fail "no planhost window appeared"
pids+=("$(xdotool getwindowpid "$planhost")")
sleep 1
xdotool windowsize "$planhost" 1590 990 windowmove "$planhost" 5 5
xdotool windowraise "$done_box"
sleep 1
shot 3-join-done
xdotool windowfocus --sync "$done_box" key Return
sleep 1
xdotool windowraise "$planhost"
xdotool mousemove --window "$planhost" 300 80 click 1 sleep 0.3 key ctrl+End
sleep 0.7
shot 4-joined-project-end

# The joined project saved from the window's own File, Save As holds
# every task.
xdotool windowfocus --sync "$planhost" key ctrl+shift+s
saveas="$(wait_window '^Save As' 10)" || fail "no Save As dialog"
xdotool windowfocus --sync "$saveas"
xdotool type --delay 10 "$home/joined.xml"
xdotool key Return
for _ in $(seq 100); do [ -s "$home/joined.xml" ] && break; sleep 0.1; done
[ -s "$home/joined.xml" ] || fail "the joined project was not saved"
joined=$(($(grep -c '<Task>' "$home/joined.xml") - 1))
echo "e2e: the visible planhost holds $joined tasks"
[ "$joined" = "$expected" ] || fail "$joined tasks joined, $expected expected"
echo "e2e: passed; screenshots in $out"
