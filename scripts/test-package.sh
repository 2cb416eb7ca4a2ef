#!/usr/bin/env bash
# Proves the Debian package on a clean system: packs the .deb with CPack from
# an existing build (default build/test, as scripts/test.sh leaves it), makes a
# minimal Debian of the host's release with debootstrap, installs the package
# there with apt (dependencies only from the package's own Depends), starts
# `korvell --virtual-dsp` on an Xvfb display and waits for its window, checks
# that the third-party notices were installed, and runs
# both programs' --help/--version. The pristine system and the downloaded
# packages are cached under build/package, so a rerun skips the downloads.
#   scripts/test-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-$root/build/test}
out=$root/build/package
jobs=$(nproc 2>/dev/null || echo 2)

if [ "$(id -u)" -ne 0 ]; then
  echo "test-package.sh makes a chroot and must run as root" >&2
  exit 1
fi

scripts/install-deps.sh debootstrap dpkg-dev xvfb xdotool x11-utils desktop-file-utils appstream

# The package, from the build the tests ran on (nothing is rebuilt when it is current).
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$jobs" --target korvell korvell-preset
rm -rf "$out/deb"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out/deb" >/dev/null
deb=$(ls "$out"/deb/korvell_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends

# A minimal system of the host's release, made once and kept as a tarball.
. /etc/os-release
suite=${VERSION_CODENAME:?the host names no release}
case "$ID" in
  ubuntu) mirror=http://archive.ubuntu.com/ubuntu; components="main universe"
          sources="deb $mirror $suite $components
deb $mirror $suite-updates $components
deb $mirror $suite-security $components" ;;
  *) mirror=http://deb.debian.org/debian; components=main
     sources="deb $mirror $suite $components
deb $mirror $suite-updates $components
deb http://deb.debian.org/debian-security $suite-security $components" ;;
esac
pristine=$out/$ID-$suite-minbase.tar
if [ ! -f "$pristine" ]; then
  rm -rf "$out/bootstrap"
  debootstrap --variant=minbase --components="${components// /,}" "$suite" "$out/bootstrap" "$mirror"
  tar -C "$out/bootstrap" -cf "$pristine.part" .
  mv "$pristine.part" "$pristine"
  rm -rf "$out/bootstrap"
fi

system=$out/system
display=
xvfb=
app=
mounted=()
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
mountInto() { mkdir -p "$system$2"; mount "${@:3}" "$1" "$system$2"; mounted+=("$system$2"); }

# A run that was killed may have left its mounts: undo them before removing the
# old system, and never let rm cross into a mounted host folder.
{ grep -o " $system/[^ ]*" /proc/mounts || true; } | sort -r | while read -r point; do umount -l "$point" || true; done
rm -rf --one-file-system "$system"
mkdir -p "$system" "$out/apt-archives/partial"
tar -C "$system" -xf "$pristine"
printf '%s\n' "$sources" > "$system/etc/apt/sources.list"
cp /etc/resolv.conf "$system/etc/resolv.conf"
mountInto proc /proc -t proc
mountInto /dev /dev --bind
mountInto "$out/apt-archives" /var/cache/apt/archives --bind
mkdir -p /tmp/.X11-unix
mountInto /tmp/.X11-unix /tmp/.X11-unix --bind

cp "$deb" "$system/tmp/"
inside() { chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
inside apt-get update -q
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")"

for file in /usr/bin/korvell /usr/bin/korvell-preset /usr/share/applications/org.korvell.korvell.desktop \
            /usr/share/metainfo/org.korvell.korvell.metainfo.xml \
            /usr/share/icons/hicolor/256x256/apps/org.korvell.korvell.png; do
  [ -f "$system$file" ] || { echo "the package did not install $file" >&2; exit 1; }
done
# The third-party notices, each as the source tree has it, and the package's copyright file.
notices=/usr/share/doc/korvell/licenses
for file in $(cd packaging/notices && find . -type f | sort); do
  cmp -s "packaging/notices/$file" "$system$notices/$file" || { echo "the package lacks the notice $notices/${file#./}" >&2; exit 1; }
done
cmp -s packaging/notices/README.txt "$system/usr/share/doc/korvell/copyright" || { echo "the package has no copyright file" >&2; exit 1; }
desktop-file-validate "$system/usr/share/applications/org.korvell.korvell.desktop"
appstreamcli validate --no-net "$system/usr/share/metainfo/org.korvell.korvell.metainfo.xml"

inside korvell --version
inside korvell-preset --version
inside korvell-preset --help | grep -q "Usage: korvell-preset"

# The console on its own X display; its window must come up within a minute.
exec 3> "$out/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
  display=$(cat "$out/display")
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$out/xvfb.log" >&2; exit 1; }
chroot "$system" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY=":$display" \
  korvell --virtual-dsp > "$out/korvell.log" 2>&1 &
app=$!
window=
for _ in $(seq 120); do
  window=$(DISPLAY=":$display" xdotool search --onlyvisible --name '^KORVELL$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "the installed console showed no window" >&2
  cat "$out/korvell.log" >&2
  exit 1
fi
DISPLAY=":$display" xwininfo -id "$window" | grep -E "Width|Height|Map State"
echo "package installs into a clean $ID $suite and the console starts"
