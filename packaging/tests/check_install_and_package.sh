#!/usr/bin/env bash
# check_install_and_package.sh BUILD_DIR PRIVATE_DIR VERSION: installs the already-built tree into a
# scratch folder and checks it as a desktop would see it (desktop entry, AppStream
# metadata, icons, the program and its libraries, the manual page and the documents),
# then builds the Debian package with CPack, checks its control fields and contents
# with dpkg-deb and has lintian check it. As root it then installs the package with
# apt-get into a copy-on-write view of this machine's root (an overlay in a mount
# namespace of its own, so the machine itself is never changed), and removes it again.
set -euo pipefail
build="$1"
private_dir="$2"  # the program's folder under the prefix: lib/<architecture>/quavermill-ripper
version="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root="$scratch/root"
cmake --install "$build" --prefix "$root" >/dev/null
app=org.quavermill.Ripper
desktop-file-validate "$root/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
[[ -f "$root/share/icons/hicolor/scalable/apps/$app.svg" ]] || fail "scalable icon"
for size in 16 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [[ -f "$png" ]] || fail "icon $size"
  # Width and height of the PNG header, 4 bytes each from byte 16.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [[ "$width $height" == "$size $size" ]] || fail "icon $size is ${width}x$height"
done
private="$root/$private_dir"
for file in Qm_ripper libDiscGrab.so libqm_platform.so libqm_paranoia.so libqm_cover_browser.so; do
  [[ -f "$private/$file" ]] || fail "$file not installed"
done
[[ "$(readlink "$root/bin/Qm_ripper")" == "../$private_dir/Qm_ripper" ]] ||
  fail "bin/Qm_ripper is not a link to the program"
[[ -x "$root/bin/Qm_ripper" ]] || fail "bin/Qm_ripper does not lead to the program"
readelf -d "$private/libDiscGrab.so" | grep -q 'R.*PATH.*\$ORIGIN' || fail "libDiscGrab.so RUNPATH"
[[ ! -e "$private/updater" ]] || fail "an updater is installed"
doc="$root/share/doc/quavermill-ripper"
for file in copyright changelog.gz config.ini.example; do
  [[ -f "$doc/$file" ]] || fail "$file not installed"
done
man="$root/share/man/man1/Qm_ripper.1.gz"
[[ -f "$man" ]] || fail "manual page not installed"
# Every setting of the README's table is in the manual page and in the example.
settings="$(sed -n 's/^| `\([a-z_]*\)` |.*/\1/p' "$(dirname "$0")/../../README.md")"
[[ $(wc -l <<<"$settings") -ge 19 ]] || fail "the README's table of settings was not found"
page="$(zcat "$man")"
for key in $settings; do
  grep -qx ".B $key" <<<"$page" || fail "the manual page lacks $key"
  grep -q "^;$key=" "$doc/config.ini.example" || fail "config.ini.example lacks $key"
done
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" 2>&1 >/dev/null)"
[[ -z "$warnings" ]] || fail "the manual page has warnings: $warnings"

(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
debs=("$scratch"/package/quavermill-ripper_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "no single quavermill-ripper_*.deb"
deb="${debs[0]}"
[[ "$(dpkg-deb -f "$deb" Package)" == quavermill-ripper ]] || fail "package name"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "version"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in lame qt6-qpa-plugins qt6-image-formats-plugins libqt6webenginecore6-bin \
              libqt6widgets6 libqt6webenginewidgets6 libcurl4 libcdio19 libsoxr0 libzip4; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-translations-l10n* ]] ||
  fail "Recommends lacks qt6-translations-l10n"
contents="$(dpkg-deb -c "$deb")"
for path in "./usr/$private_dir/Qm_ripper" "./usr/$private_dir/libDiscGrab.so" \
            "./usr/$private_dir/libqm_platform.so" "./usr/$private_dir/libqm_paranoia.so" \
            "./usr/$private_dir/libqm_cover_browser.so" "./usr/bin/Qm_ripper -> " \
            ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/$app.svg \
            ./usr/share/icons/hicolor/256x256/apps/$app.png; do
  grep -qF -- "$path" <<<"$contents" || fail "the package lacks $path"
done
! grep -q updater <<<"$contents" || fail "the package holds an updater"
for path in ./usr/share/man/man1/Qm_ripper.1.gz ./usr/share/doc/quavermill-ripper/copyright \
            ./usr/share/doc/quavermill-ripper/changelog.gz \
            ./usr/share/doc/quavermill-ripper/config.ini.example; do
  grep -qF -- "$path" <<<"$contents" || fail "the package lacks $path"
done
[[ -n "$(dpkg-deb -f "$deb" Description | sed -n '2,$p')" ]] || fail "no extended description"
# The package needs no maintainer script: its libraries are private to the program.
! dpkg-deb -I "$deb" | grep -qE '^ *[0-9]+ bytes, +[0-9]+ lines +\*? *(pre|post)(inst|rm)' ||
  fail "the package has maintainer scripts"
unpacked="$scratch/unpacked"
dpkg-deb -x "$deb" "$unpacked"
for binary in "$unpacked/usr/$private_dir"/*; do
  file -b "$binary" | grep -q ', stripped' || fail "$(basename "$binary") is not stripped"
done
# lintian runs as any user; as root it says so on stderr, which is not a finding.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log" >&2; fail "lintian"; }

if [[ $(id -u) -eq 0 ]]; then
  bash "$(dirname "$0")/install_in_overlay.sh" "$deb" "/usr/$private_dir" || fail "install and remove"
else
  echo "install and package: not root, the package was not installed"
fi
echo "install and package: all checks hold"
