#!/usr/bin/env bash
# Checks a built Vantor package as the desktop will see it:
#   packaging/check-package.sh build-package/vantor_VERSION_ARCH.deb
# - lintian finds no errors (warnings are shown; packaging/README.md says why
#   each one left is there);
# - the desktop entries pass desktop-file-validate, and each names an icon
#   the package brings in every hicolor size and the file types planhost's
#   MIME definitions declare;
# - the AppStream descriptions pass appstreamcli validate, name the package's
#   version among their releases and show screenshots the package ships,
#   each showing a window rather than a flat colour;
# - the MIME definitions load with update-mime-database, and xdg-mime names
#   our types for the bundled samples and the plan files beside the project
#   (../shared/plans, ../shared/mpp and ../shared/others, when present).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
package="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shared="${VANTOR_SHARED_DIR:-$root/../shared}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "check-package: FAILED: $*" >&2; failures=$((failures + 1)); }

echo "check-package: lintian"
lintian --fail-on error --display-info "$package" || fail "lintian reports errors"

tree="$work/root"
dpkg-deb -x "$package" "$tree"
version="$(dpkg-deb -f "$package" Version)"
mime_xml="$tree/usr/share/mime/packages/planhost.xml"
[ -f "$mime_xml" ] || fail "no MIME definitions in the package"
declared_types="$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime_xml" | sort)"

echo "check-package: desktop entries"
for entry in "$tree"/usr/share/applications/vantor.desktop "$tree"/usr/share/applications/planhost.desktop; do
  [ -f "$entry" ] || { fail "missing $(basename "$entry")"; continue; }
  desktop-file-validate "$entry" || fail "desktop-file-validate: $(basename "$entry")"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  for size in 16 22 24 32 48 64 128 256; do
    [ -f "$tree/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}x${size} icon $icon"
  done
  [ -f "$tree/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
  program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
  [ -x "$tree$program" ] || fail "$(basename "$entry") starts $program, which the package lacks"
done
entry_types="$(sed -n 's/^MimeType=//p' "$tree/usr/share/applications/planhost.desktop" | tr ';' '\n' | sed '/^$/d' | sort)"
[ "$entry_types" = "$declared_types" ] \
  || fail "planhost.desktop opens [$(echo $entry_types)], the MIME definitions declare [$(echo $declared_types)]"

echo "check-package: AppStream"
for metainfo in "$tree"/usr/share/metainfo/*.metainfo.xml; do
  name="$(basename "$metainfo")"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate: $name"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "$name has no release $version"
  for image in $(sed -n 's|.*<image[^>]*>\([^<]*\)</image>.*|\1|p' "$metainfo"); do
    shipped="$tree/usr/share/vantor/screenshots/$(basename "$image")"
    [ -f "$shipped" ] || { fail "$name shows $image, which the package lacks"; continue; }
    # A window taken while covered or unmapped comes out a flat colour.
    colours="$(identify -format '%k' "$shipped")"
    [ "$colours" -gt 16 ] || fail "$(basename "$shipped") holds $colours colours: no window in it"
  done
done

echo "check-package: file types"
# The system's own definitions with ours, as an installed system has them.
data="$work/data"
mkdir -p "$data/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime_xml" "$data/mime/packages/"
XDG_DATA_DIRS="$data" update-mime-database "$data/mime"
# Outside a desktop, xdg-mime asks mimetype, which reads the database; the
# fallback, file(1), does not, and would prove nothing.
mimetype --version >/dev/null 2>&1 || fail "mimetype (libfile-mimeinfo-perl) is needed for xdg-mime to read the database"
expected_type() {
  case "${1,,}" in
    *.mpp) echo application/vnd.ms-project ;;
    *.mpx) echo application/x-project ;;
    *.xml) echo application/x-mspdi+xml ;;
    *.gan) echo application/x-ganttproject ;;
    *.planner | *.mrproject) echo application/x-planner ;;
    *.pod) echo application/x-projectlibre ;;
    *.plan) echo application/x-vnd.kde.plan ;;
    *.xer) echo application/x-primavera-xer ;;
  esac
}
checked=0
while IFS= read -r -d '' file; do
  expected="$(expected_type "$file")"
  [ -n "$expected" ] || continue
  # Only Project XML among the XML files: others are not plans of ours.
  case "${file,,}" in *.xml) grep -q 'schemas.microsoft.com/project' "$file" || continue ;; esac
  actual="$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION XDG_DATA_HOME="$data" XDG_DATA_DIRS="$data" \
    xdg-mime query filetype "$file")"
  [ "$actual" = "$expected" ] || fail "xdg-mime calls $file $actual, not $expected"
  checked=$((checked + 1))
done < <(find "$tree/usr/lib/vantor/Samples" "$shared/plans" "$shared/mpp" "$shared/others" -type f -print0 2>/dev/null)
echo "check-package: $checked plan files named by their types"
[ "$checked" -gt 0 ] || fail "no plan file was checked"

if [ "$failures" -gt 0 ]; then
  echo "check-package: $failures checks failed" >&2
  exit 1
fi
echo "check-package: passed"
