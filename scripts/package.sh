#!/usr/bin/env bash
# Builds the Debian package of Vantor and planhost:
#   scripts/package.sh        ->  build-package/vantor_VERSION_ARCH.deb
# Configures and builds the programs into build-package/ with Debian's build
# flags, runs the end-to-end test under a virtual display for the screenshots
# the AppStream descriptions show (and the join of other programs' plans,
# when ../shared/others is there), installs everything under /usr into a
# staging folder, and packs it with the Debian tools (dependencies on the Qt 6
# libraries by dpkg-shlibdeps). Then packaging/check-package.sh checks the
# package: lintian, the desktop entries, the AppStream data, the file types.
# VANTOR_XVFB_DISPLAY=N runs the virtual display as :N (default: a free one).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_PACKAGE_BUILD_DIR:-$root/build-package}"
"$root/scripts/install-deps.sh"

version="$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Version)"
project_version="$(sed -n 's/^project(Vantor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
if [ "$version" != "$project_version" ]; then
  echo "package: packaging/debian/changelog is at $version, the project at $project_version" >&2
  exit 1
fi
arch="$(dpkg --print-architecture)"

# Debian's hardening and optimisation flags, as a package build gets them;
# CMake does not read CPPFLAGS (the fortified functions), so they go with the
# compiler's flags. Paths in the build are mapped relative to the sources.
cd "$root"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib \
  -DBUILD_TESTING=OFF -DVANTOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

echo "package: screenshots by the end-to-end test"
xvfb=(xvfb-run -a)
if [ -n "${VANTOR_XVFB_DISPLAY:-}" ]; then xvfb=(xvfb-run -n "$VANTOR_XVFB_DISPLAY"); fi
VANTOR_E2E_PREBUILT=1 "${xvfb[@]}" -s '-screen 0 1280x1024x24' \
  "$root/tests/app/e2e_samples.sh" "$build" "$build/e2e" >"$build/e2e.log" 2>&1 \
  || { cat "$build/e2e.log" >&2; echo "package: the end-to-end test failed" >&2; exit 1; }
echo "package: a join of plans from other programs under the virtual display"
VANTOR_E2E_OPTIONAL=1 "${xvfb[@]}" -s '-screen 0 1600x1000x24' \
  "$root/tests/app/e2e_otherplans.sh" "$build" "$build/e2e-others" >"$build/e2e-others.log" 2>&1 \
  || { cat "$build/e2e-others.log" >&2; echo "package: the join of other programs' plans failed" >&2; exit 1; }

# A source-package layout in a work folder: debian/ with the packaging
# files, the package's tree in debian/vantor.
work="$build/deb"
rm -rf "$work"
mkdir -p "$work/debian"
cp "$root/packaging/debian/control" "$root/packaging/debian/changelog" "$work/debian/"
stage="$work/debian/vantor"
DESTDIR="$stage" cmake --install "$build" >/dev/null

doc="$stage/usr/share/doc/vantor"
install -d -m 0755 "$doc"
install -m 0644 "$root/packaging/debian/copyright" "$doc/copyright"
gzip -9n -c "$root/packaging/debian/changelog" >"$doc/changelog.gz"
gzip -9n "$stage"/usr/share/man/man1/*.1

# Programs and the window module without their debugging sections.
while IFS= read -r -d '' file; do
  if file -b "$file" | grep -q '^ELF'; then
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$file"
  fi
done < <(find "$stage" -type f -print0)
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/lib/vantor/vantor" "$stage/usr/lib/vantor/planhost"

(
  cd "$work"
  # dpkg-shlibdeps finds the package's root by its DEBIAN folder. The window
  # module takes planhost's own symbols from the program that loads it, which
  # no library provides: not worth a warning each.
  install -d -m 0755 debian/vantor/DEBIAN
  dpkg-shlibdeps --warnings=1 -Tdebian/vantor.substvars \
    debian/vantor/usr/lib/vantor/vantor debian/vantor/usr/lib/vantor/planhost \
    debian/vantor/usr/lib/vantor/planhost_windows.so
  echo "misc:Depends=" >>debian/vantor.substvars
  dpkg-gencontrol -pvantor -Tdebian/vantor.substvars -Pdebian/vantor
  (cd debian/vantor && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
  chmod 0644 debian/vantor/DEBIAN/control debian/vantor/DEBIAN/md5sums
)
package="$build/vantor_${version}_${arch}.deb"
rm -f "$build"/vantor_*.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" >/dev/null
echo "package: $package"

"$root/packaging/check-package.sh" "$package"
