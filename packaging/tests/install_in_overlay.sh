#!/usr/bin/env bash
# install_in_overlay.sh DEB PROGRAM_DIR: installs DEB with apt-get into a copy-on-write view of this
# machine's root (an overlay mounted in a mount namespace of its own, so the machine itself
# is never changed), checks that the program and its libraries resolve there, then removes
# the package and checks that nothing of it is left: no file, and no "rc" state. Needs root.
set -euo pipefail
deb="$(realpath "$1")"
scratch="$(mktemp -d)"
# The overlay's mounts live in the namespace and end with it: only empty folders remain.
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/view"
unshare --mount --fork bash -s "$deb" "$scratch/view" "$2" <<'INNER'
set -euo pipefail
deb="$1"
view="$2"
program_dir="$3"  # where the package puts the program and its libraries
fail() { echo "FAIL: $*" >&2; exit 1; }
mount --make-rprivate /
mount -t tmpfs tmpfs "$view"
mkdir "$view/upper" "$view/work" "$view/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$view/upper,workdir=$view/work" "$view/root"
root="$view/root"
for fs in proc sys dev; do mount --rbind "/$fs" "$root/$fs"; done
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

package=quavermill-ripper
in_root dpkg-query -W "$package" >/dev/null 2>&1 && fail "$package is already installed here"
cp "$deb" "$root/tmp/package.deb"
in_root apt-get install -y -q --no-install-recommends /tmp/package.deb >"$view/install.log" 2>&1 ||
  { cat "$view/install.log" >&2; fail "apt-get install"; }
[[ "$(in_root dpkg-query -W -f='${db:Status-Abbrev}' "$package")" == "ii " ]] || fail "not installed"
[[ -x "$root/usr/bin/Qm_ripper" ]] || fail "/usr/bin/Qm_ripper does not lead to the program"
for binary in "$root$program_dir"/*; do
  missing="$(in_root ldd "${binary#"$root"}" | grep 'not found' || true)"
  [[ -z "$missing" ]] || fail "$(basename "$binary") lacks libraries: $missing"
done
files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|')"

in_root apt-get remove -y -q "$package" >"$view/remove.log" 2>&1 ||
  { cat "$view/remove.log" >&2; fail "apt-get remove"; }
state="$(in_root dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)"
[[ -z "$state" || "$state" == "un " ]] || fail "after the removal the package is in state '$state'"
for file in $files; do
  [[ ! -e "$root$file" && ! -L "$root$file" ]] || fail "$file is left after the removal"
done
[[ ! -e "$root$program_dir" ]] || fail "the program's folder is left"
echo "install and remove: the package installs, resolves its libraries and leaves nothing"
INNER
