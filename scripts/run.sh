#!/usr/bin/env bash
# Builds Vantor and starts it. Without a display it says how to start it under
# a virtual one (xvfb-run), which this script can do itself with --xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
if [ "${1:-}" = "--xvfb" ]; then
  shift
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$build/bin/vantor" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "vantor: no graphical display found (DISPLAY is not set)." >&2
  echo "Start it under a virtual display instead:  scripts/run.sh --xvfb" >&2
  exit 2
fi
exec "$build/bin/vantor" "$@"
