#!/usr/bin/env bash
# Installs the program's .deb into a clean Debian 12 root with apt, as a user would, and checks there that:
# `dudeda --version` answers with no display; the desktop entry and the AppStream metainfo validate; the menu
# entry's command opens the program's window (under Xvfb) with only the package's own dependencies installed.
#
# Usage: deb_in_clean_root.sh BUILD_DIR CACHE_DIR VERSION APP_ID [CPACK]
# The .deb is made by CPack from BUILD_DIR. CACHE_DIR keeps the debootstrapped root as a tarball and the .debs
# apt fetched, so a rerun downloads little. Needs root, debootstrap, unshare and a Debian 12 host (the package
# carries the host's library versions); without them it exits 77, which CTest reports as skipped.
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  # Runs in a private mount namespace: the mounts below vanish with it, whatever happens.
  root="$2"; version="$3"; app_id="$4"
  logs="$(dirname "$root")"
  mount -t proc proc "$root/proc"
  mount -t tmpfs shm "$root/dev/shm"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
                DEBIAN_FRONTEND=noninteractive "$@"; }
  echo "== apt-get install ./$(basename "$root"/tmp/*.deb) (no recommends: its Depends alone must do)"
  in_root apt-get -q update >/dev/null
  in_root sh -c 'apt-get install -y -q --no-install-recommends /tmp/*.deb' >"$logs/apt-install.log" 2>&1 || {
    tail -40 "$logs/apt-install.log"; exit 1; }
  grep -E "^(Setting up dudeda|[0-9]+ upgraded)" "$logs/apt-install.log"

  echo "== dudeda --version with no display"
  out="$(in_root dudeda --version)"
  echo "$out"
  [ "$out" = "dudeda $version" ] || { echo "FAIL: expected 'dudeda $version'"; exit 1; }

  echo "== installed desktop files"
  for f in /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
           /usr/share/icons/hicolor/scalable/apps/$app_id.svg /usr/share/icons/hicolor/48x48/apps/$app_id.png; do
    [ -f "$root$f" ] || { echo "FAIL: $f is not installed"; exit 1; }
  done
  in_root apt-get install -y -q --no-install-recommends desktop-file-utils appstream xvfb xauth xdotool \
    >"$logs/apt-tools.log" 2>&1 || { tail -20 "$logs/apt-tools.log"; exit 1; }
  in_root desktop-file-validate "/usr/share/applications/$app_id.desktop"
  in_root appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"

  echo "== the menu entry's command opens the window"
  exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$app_id.desktop")"
  wm_class="$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$app_id.desktop")"
  # WebEngine refuses its sandbox as root. xdotool waits for a window of the entry's class; timeout bounds it.
  in_root env QTWEBENGINE_DISABLE_SANDBOX=1 EXEC="$exec_line" CLASS="$wm_class" \
    xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
      $EXEC >/tmp/dudeda.log 2>&1 & pid=$!
      if ! timeout 120 xdotool search --sync --class "$CLASS" >/dev/null; then
        echo "FAIL: no window of class $CLASS"; kill $pid 2>/dev/null; cat /tmp/dudeda.log; exit 1; fi
      if ! kill -0 $pid 2>/dev/null; then echo "FAIL: the program ended"; cat /tmp/dudeda.log; exit 1; fi
      echo "window of class $CLASS: $(xdotool search --class "$CLASS" getwindowname %@ | head -1)"
      kill $pid; wait $pid 2>/dev/null || true'
  echo "PASS"
  exit 0
fi

build="$(cd "$1" && pwd)"; cache="$(mkdir -p "$2" && cd "$2" && pwd)"; version="$3"; app_id="$4"; cpack="${5:-cpack}"
skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for debootstrap, chroot and mounts"
for tool in debootstrap unshare chroot dpkg-shlibdeps "$cpack"; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
if readelf -d "$build/app/dudeda" 2>/dev/null | grep -q 'NEEDED.*lib[at]san'; then
  skip "a sanitizer build is not a package"
fi
. /etc/os-release
[ "${ID:-}" = debian ] && [ "${VERSION_CODENAME:-}" = bookworm ] ||
  skip "the package carries this machine's library versions; it is checked on Debian 12 only"

# The Debian mirror this machine already uses, and its source entries for bookworm (security and updates too).
mirror="$(grep -rhoE '(URIs:|deb)[[:space:]]+https?://[^[:space:]]+' /etc/apt/sources.list /etc/apt/sources.list.d/ \
            2>/dev/null | grep -m1 -E '/debian/?$' | awk '{print $2}')" || true
mirror="${mirror:-http://deb.debian.org/debian}"

mkdir -p "$cache/archives"
work="$(mktemp -d "$cache/run.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "== package from $build"
(cd "$build" && "$cpack" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/deb/*.deb)"
dpkg-deb -f "$deb" Package Version Depends

tarball="$cache/bookworm-minbase.tar"
if [ ! -f "$tarball" ]; then
  echo "== debootstrap --variant=minbase bookworm from $mirror (once; kept in $tarball)"
  debootstrap --variant=minbase bookworm "$work/bootstrap" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; exit 1; }
  tar -C "$work/bootstrap" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
  rm -rf "$work/bootstrap"
fi
root="$work/root"
mkdir -p "$root"
tar -C "$root" -xf "$tarball"

rm -f "$root/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && grep -E '^deb .*/debian(-security)?/? bookworm' "$f" >>"$root/etc/apt/sources.list" || true
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -qE '^Suites:.*bookworm' "$f" && grep -qE '^URIs:.*/debian' "$f" &&
    cp "$f" "$root/etc/apt/sources.list.d/"
done
cp "$deb" "$root/tmp/"
cp "$cache/archives/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true

status=0
unshare --mount --propagation private "$0" --inside "$root" "$version" "$app_id" || status=$?
cp "$root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null || true
exit $status
