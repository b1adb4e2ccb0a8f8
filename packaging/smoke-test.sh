#!/usr/bin/env bash
# Unpacks a built package into a temporary root and starts planhost from
# there, so that the package can never ship without a file it needs:
#   packaging/smoke-test.sh build-package/vantor_VERSION_ARCH.deb
# planhost --version; planhost --save-as on the plans the package ships (and
# on a binary .mpp plan beside the project, when present); and planhost
# showing a plan's window on Qt's offscreen platform, which loads its window
# module. Nothing of the build tree is reachable from the unpacked programs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
package="$1"
shared="${VANTOR_SHARED_DIR:-$root/../shared}"

work="$(mktemp -d)"
window_pid=""
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "smoke-test: FAILED: $*" >&2; exit 1; }

dpkg -x "$package" "$work/root"
planhost="$work/root/usr/bin/planhost"
version="$(dpkg-deb -f "$package" Version)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

[ "$("$planhost" --version)" = "planhost $version" ] || fail "planhost --version does not say $version"

plans=("$work/root/usr/lib/vantor/Samples"/*)
mpp="$shared/mpp/task-links/task-links-project2010-mpp14.mpp"
[ -f "$mpp" ] && plans+=("$mpp")
for plan in "${plans[@]}"; do
  out="$work/out.xml"
  rm -f "$out"
  "$planhost" --save-as "$out" "$plan" || fail "planhost --save-as could not convert $plan"
  grep -q '<Project xmlns="http://schemas.microsoft.com/project"' "$out" || fail "no Project XML from $plan"
  grep -q '<Task>' "$out" || fail "no tasks saved from $plan"
  echo "smoke-test: converted $(basename "$plan")"
done

# The window: planhost stays up showing it, or ends at once with a message
# when its window module or a library is missing.
QT_QPA_PLATFORM=offscreen "$planhost" "${plans[0]}" >"$work/window.log" 2>&1 &
window_pid=$!
loaded=0
for _ in $(seq 300); do
  kill -0 "$window_pid" 2>/dev/null || { cat "$work/window.log" >&2; fail "planhost ended instead of showing a plan"; }
  if grep -q '/usr/lib/vantor/planhost_windows.so' "/proc/$window_pid/maps" 2>/dev/null; then loaded=1; break; fi
  sleep 0.1
done
[ "$loaded" = 1 ] || fail "planhost did not load its window module within 30 seconds"
sleep 1
kill -0 "$window_pid" 2>/dev/null || { cat "$work/window.log" >&2; fail "planhost ended after loading its window module"; }
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
window_pid=""
echo "smoke-test: passed"
