#!/usr/bin/env bash
# check_install_and_package.sh BUILD_DIR VERSION: installs the already-built tree into a
# scratch folder and checks it as a desktop would see it (desktop entry, AppStream
# metadata, icons, the program and its libraries), then builds the Debian package
# with CPack and checks its control fields and contents with dpkg-deb.
set -euo pipefail
build="$1"
version="$2"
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
private="$root/lib/quavermill-ripper"
for file in Qm_ripper libDiscGrab.so libqm_platform.so libqm_cover_browser.so; do
  [[ -f "$private/$file" ]] || fail "$file not installed"
done
[[ "$(readlink "$root/bin/Qm_ripper")" == ../lib/quavermill-ripper/Qm_ripper ]] ||
  fail "bin/Qm_ripper is not a link to the program"
[[ -x "$root/bin/Qm_ripper" ]] || fail "bin/Qm_ripper does not lead to the program"
readelf -d "$private/libDiscGrab.so" | grep -q 'R.*PATH.*\$ORIGIN' || fail "libDiscGrab.so RUNPATH"
[[ ! -e "$private/updater" ]] || fail "an updater is installed"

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
contents="$(dpkg-deb -c "$deb")"
for path in ./usr/lib/quavermill-ripper/Qm_ripper ./usr/lib/quavermill-ripper/libDiscGrab.so \
            ./usr/lib/quavermill-ripper/libqm_platform.so \
            ./usr/lib/quavermill-ripper/libqm_cover_browser.so "./usr/bin/Qm_ripper -> " \
            ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/$app.svg \
            ./usr/share/icons/hicolor/256x256/apps/$app.png; do
  grep -qF -- "$path" <<<"$contents" || fail "the package lacks $path"
done
! grep -q updater <<<"$contents" || fail "the package holds an updater"
echo "install and package: all checks hold"
