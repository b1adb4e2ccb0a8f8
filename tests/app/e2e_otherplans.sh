#!/usr/bin/env bash
# End to end, as a new user with plans from many programs: start the built
# Vantor under a virtual display with a fresh home folder, add one file of
# each kind planhost reads through "Add Project File(s)", a folder at a time,
# typing their names into the file dialog: from ../shared/others GanttProject,
# Planner (new and older name), ProjectLibre, TaskJuggler's Project XML,
# Calligra Plan (zipped and plain) and Primavera P6 XER; a binary .mpp from
# ../shared/mpp and an MPX file from ../shared/plans. Join them, and check
# that "Done." comes and that the planhost window, saved through its own
# File, Save As, holds every task of every file in the list's order, with its
# outline level (each file read alone by planhost --save-as).
# Screenshots of the joined table, page by page, go to OUT (default:
# BUILD/e2e-others). Not run by CTest: it needs a whole build and the shared
# files; without ../shared/others it says so and ends with 0 when
# VANTOR_E2E_OPTIONAL=1, else with 2.
#
#   xvfb-run -a -s '-screen 0 1600x1000x24' tests/app/e2e_otherplans.sh [BUILD [OUT]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-${VANTOR_BUILD_DIR:-$root/build}}" && pwd)"
out="${2:-$build/e2e-others}"
shared="$root/../shared"
# Folder, then the names in it, in the order the list gets them.
others=(HouseBuildingSample.gan kitchen.planner gantt-view.mrproject projectlibre.pod
  taskjuggler-ToDo-List_todolist.xml "Project 1.plan" startnotearlier.plan PredecessorCalendar.xer)
mpp=(bug1.mpp)
plans=(sample.mpx)
folders=("$shared/others" "$shared/mpp/strict" "$shared/plans")
for folder in "${folders[@]}"; do
  if [ ! -d "$folder" ]; then
    echo "e2e: $folder is missing: the join of other programs' plans is not run" >&2
    [ "${VANTOR_E2E_OPTIONAL:-0}" = 1 ] && exit 0
    exit 2
  fi
done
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

# The outline level and name of every task of a saved Project XML file but
# its project summary, one task a line.
cat >"$home/tasks.xsl" <<'XSL'
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:p="http://schemas.microsoft.com/project">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:for-each select="/p:Project/p:Tasks/p:Task[p:UID != 0]">
      <xsl:value-of select="p:OutlineLevel"/><xsl:text>&#9;</xsl:text>
      <xsl:value-of select="p:Name"/><xsl:text>&#10;</xsl:text>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
XSL
tasks_of() { xsltproc "$home/tasks.xsl" "$1"; }

# The tasks the join must bring: what planhost itself reads from each file.
: >"$home/expected.txt"
expect() {
  local folder="$1" name
  shift
  for name in "$@"; do
    QT_QPA_PLATFORM=offscreen "$build/bin/planhost" --save-as "$home/one.xml" "$folder/$name" \
      || fail "planhost cannot read $name"
    tasks_of "$home/one.xml" >>"$home/expected.txt"
  done
}
expect "${folders[0]}" "${others[@]}"
expect "${folders[1]}" "${mpp[@]}"
expect "${folders[2]}" "${plans[@]}"
expected="$(wc -l <"$home/expected.txt")"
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

# Adds files of one folder to the list as a user does: "Add Project File(s)",
# the folder typed and entered, then the names typed, quoted, and entered.
add_files() {
  local folder="$1" shot_name="$2" names="" name dialog
  shift 2
  click_at $((8 + 128)) $((188 + 13))
  dialog="$(wait_window '^Add File' 10)" || fail "no file dialog"
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 10 "$folder/"
  xdotool key Return
  sleep 0.7
  for name in "$@"; do names+="\"$name\" "; done
  xdotool type --delay 10 "$names"
  sleep 0.3
  [ -n "$shot_name" ] && shot "$shot_name"
  xdotool key Return
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^Add File' >/dev/null 2>&1 || break; sleep 0.1; done
  sleep 0.3
}

"$build/bin/vantor" >"$out/vantor.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 600); do window="$(main_window || true)"; [ -n "$window" ] && break; sleep 0.2; done
[ -n "$window" ] || fail "the main window did not appear"
sleep 1

echo "e2e: Add Project File(s), a folder at a time"
add_files "${folders[0]}" 1-file-dialog "${others[@]}"
add_files "${folders[1]}" "" "${mpp[@]}"
add_files "${folders[2]}" "" "${plans[@]}"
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
sleep 0.5
xdotool windowsize "$planhost" 1590 990 windowmove "$planhost" 5 5
xdotool windowraise "$done_box"
sleep 0.5
shot 3-join-done
xdotool windowfocus --sync "$done_box" key Return
sleep 0.5
xdotool windowraise "$planhost"

# The joined table page by page from its first row, names in view.
xdotool mousemove --window "$planhost" 300 80 click 1 sleep 0.3 key ctrl+Home
sleep 0.5
page=1
shot "4-joined-page-$page"
# The first Page Down only moves to the last row in view; each further one
# brings the next page of about forty rows.
xdotool key Page_Down
while [ $((page * 40)) -lt "$expected" ]; do
  page=$((page + 1))
  xdotool key Page_Down
  sleep 0.4
  shot "4-joined-page-$page"
done

# The joined project saved from the window's own File, Save As holds
# every task, in order, at its level.
xdotool windowfocus --sync "$planhost" key ctrl+shift+s
saveas="$(wait_window '^Save As' 10)" || fail "no Save As dialog"
xdotool windowfocus --sync "$saveas"
xdotool type --delay 10 "$home/joined.xml"
xdotool key Return
for _ in $(seq 100); do [ -s "$home/joined.xml" ] && break; sleep 0.1; done
[ -s "$home/joined.xml" ] || fail "the joined project was not saved"
sleep 0.3
tasks_of "$home/joined.xml" >"$home/joined.txt"
echo "e2e: the visible planhost holds $(wc -l <"$home/joined.txt") tasks"
if ! diff -u "$home/expected.txt" "$home/joined.txt" >"$out/tasks.diff"; then
  cat "$out/tasks.diff" >&2
  fail "the joined tasks differ from the files' own (diff in $out/tasks.diff)"
fi
echo "e2e: passed; screenshots in $out"
