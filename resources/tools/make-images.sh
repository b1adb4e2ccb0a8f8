#!/usr/bin/env bash
# Draws the program folder's pictures and the Move Up / Move Down button
# pictures with makeimages.cpp (Qt's painter), then checks the pointer files
# with ImageMagick. The results are committed; run this after changing the
# drawings.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
resources="$(dirname "$tools")"
pictures="$(dirname "$resources")/app/pictures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC -O1 "$tools/makeimages.cpp" -o "$work/makeimages" $(pkg-config --cflags --libs Qt6Gui)
mkdir -p "$pictures"
QT_QPA_PLATFORM=offscreen "$work/makeimages" "$resources" "$pictures"
identify "$resources/HAND-M.CUR" "$resources/drag.ico" "$resources/vantor.png" "$pictures/moveup.png" "$pictures/movedown.png" "$pictures/windowicon.png"
