#!/bin/sh
# The install tree and the Debian package of a build tree, checked as a user meets them:
#   package-test.sh tree BUILD    cmake --install into a staging folder lists the tree; the
#                                 desktop entry, AppStream file and manual page are valid
#   package-test.sh deb BUILD     cpack -G DEB, lintian without errors; as root, the package
#                                 installs (dpkg -i), works, and purges cleanly
# A step the machine cannot take (not root, a tool missing) is skipped with its reason (exit 77).
set -eu

mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
need() { command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed (package $2)"; }

# Validates the files a desktop reads, under prefix.
check_desktop_files() {
    prefix=$1
    desktop-file-validate "$prefix/share/applications/ostrel.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net "$prefix/share/metainfo/example.quillon.ostrel.metainfo.xml" ||
        fail "appstreamcli validate"
}

case $mode in
tree)
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    need man man-db
    stage="$work/stage with space"
    cmake --install "$build" --prefix "$stage" >/dev/null || fail "cmake --install"
    expected="bin/ostrel
lib/ostrel/libostrel_pdh.so
lib/ostrel/ostrel-watcher
share/applications/ostrel.desktop
share/doc/ostrel/changelog.gz
share/doc/ostrel/copyright
share/icons/hicolor/128x128/apps/ostrel.png
share/icons/hicolor/16x16/apps/ostrel.png
share/icons/hicolor/256x256/apps/ostrel.png
share/icons/hicolor/32x32/apps/ostrel.png
share/icons/hicolor/48x48/apps/ostrel.png
share/icons/hicolor/64x64/apps/ostrel.png
share/lintian/overrides/ostrel
share/man/man1/ostrel.1.gz
share/metainfo/example.quillon.ostrel.metainfo.xml"
    listed=$(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    [ "$listed" = "$expected" ] || fail "the install tree differs:
$listed"
    for size in 16 32 48 64 128 256; do
        file "$stage/share/icons/hicolor/${size}x${size}/apps/ostrel.png" | grep -q "$size x $size" ||
            fail "the ${size}px icon is not ${size} x ${size}"
    done
    # The prefix has a space: Exec quotes the path as the freedesktop Desktop Entry format asks.
    grep -qx "Exec=\"$stage/bin/ostrel\"" "$stage/share/applications/ostrel.desktop" ||
        fail "Exec is not the quoted installed path: $(grep Exec= "$stage/share/applications/ostrel.desktop")"
    check_desktop_files "$stage"
    man -l "$stage/share/man/man1/ostrel.1.gz" 2>"$work/man-warnings" | grep -q -- "--console" ||
        fail "the manual page does not show"
    [ ! -s "$work/man-warnings" ] || fail "the manual page has warnings: $(cat "$work/man-warnings")"
    # Installed, the program finds its module and helper in lib/ostrel.
    "$stage/bin/ostrel" --version | grep -q "^Ostrel " || fail "ostrel --version"
    "$stage/bin/ostrel" --console --watch "$work" --stats --period 50 >"$work/out" 2>"$work/err" &
    pid=$!
    sleep 1
    kill -TERM "$pid"
    wait "$pid" || fail "the installed program failed: $(cat "$work/err")"
    grep -q "Failed to Load" "$work/err" && fail "the installed program did not find its disk figures module"
    if [ "$(id -u)" != 0 ]; then
        grep -q "(ostrel-watcher)\|ostrel-watcher lacks its capabilities" "$work/err" ||
            fail "the installed program did not find its helper: $(cat "$work/err")"
    fi
    echo "install tree: OK"
    ;;
deb)
    need cpack cmake
    need lintian lintian
    need dpkg-deb dpkg
    (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
        fail "cpack: $(cat "$work/cpack.log")"
    deb=$(ls "$work"/package/ostrel_*.deb)
    lintian --fail-on error "$deb" || fail "lintian reports errors"
    echo "package: $(basename "$deb"), lintian: no errors"

    [ "$(id -u)" = 0 ] || skip "installing the package needs root"
    if dpkg-query -W -f='${Status}' ostrel 2>/dev/null | grep -q "installed"; then
        skip "a package ostrel is installed on this machine already; it is left alone"
    fi
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    need man man-db
    need getcap libcap2-bin
    dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; dpkg --purge ostrel >/dev/null 2>&1; fail "dpkg -i"; }
    status=0
    # Each check says what failed; the package is purged whatever happens.
    helper=/usr/lib/ostrel/ostrel-watcher
    ostrel --version | grep -q "^Ostrel " || { echo "ostrel --version failed" >&2; status=1; }
    man ostrel 2>/dev/null | grep -q -- "--console" || { echo "man ostrel failed" >&2; status=1; }
    [ "$(stat -c '%U:%G %a' "$helper")" = "root:ostrel 750" ] ||
        { echo "the helper is $(stat -c '%U:%G %a' "$helper")" >&2; status=1; }
    getcap "$helper" | grep -q "cap_dac_read_search,cap_sys_admin=ep" ||
        { echo "the helper's capabilities: $(getcap "$helper")" >&2; status=1; }
    (check_desktop_files /usr) || status=1
    dpkg --purge ostrel >"$work/purge.log" 2>&1 || fail "dpkg --purge: $(cat "$work/purge.log")"
    [ "$status" = 0 ] || fail "the installed package does not work as it should"
    [ ! -e /usr/bin/ostrel ] && [ ! -e /usr/lib/ostrel ] && [ ! -e /usr/share/applications/ostrel.desktop ] ||
        fail "files are left after the purge"
    ! getent group ostrel >/dev/null || fail "the group ostrel is left after the purge"
    echo "package: installed, worked and purged cleanly"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
