#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack from the built tree,
# its dependencies checked against what the QML documents import, lintian,
# then unpacked into a throw-away root (dpkg -x) and the unpacked program run
# from there: it ships no libraries of its own, so it runs on the system's Qt
# and FFmpeg (its dependencies) with no library path set.
#   tst_package.sh BUILD_DIR SOURCE_DIR VERSION QML_IMPORT_DIR
# Runs under a display of its own (tests/support/own_display.sh).
set -uo pipefail
build=$1 top=$2 version=$3 qtqml=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
app=""
cleanup() {
    if [ -n "$app" ]; then kill -9 "$app" 2>/dev/null; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# -------------------------------------------------------------- the package
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack made no package"
    exit 1
fi
deb=$(ls "$tmp"/pkg/podscope_*.deb)
[ "$(basename "$deb")" = "podscope_${version}_amd64.deb" ] || fail "package named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = podscope ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
declare -A depended=()
for d in $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends"); do depended[$d]=1; done
for p in fonts-wqy-microhei libqt6svg6 libavformat59 libavcodec59 libqt6quick6 libsdl2-2.0-0; do
    [ -n "${depended[$p]:-}" ] || fail "the package does not depend on $p"
done

# Every QML module the documents import, and the modules those need in turn,
# comes from a package the program depends on: Debian's QML packages name
# only libraries. A module needs what its qmldir imports or depends on, what
# its own documents import, and its implementation module (M.impl,
# M.quickimpl), which Qt loads from C++. Modules not found here are the
# program's own.
imports_of() { grep -hoE '^\s*import\s+[A-Za-z][A-Za-z0-9_.]*' "$@" 2>/dev/null | awk '{print $2}'; }
needs_of() { # module-dir module
    awk '$1 == "import" || $1 == "depends" {print $2}' "$1/qmldir"
    local docs
    docs=$(awk 'NF >= 3 && $NF ~ /\.qml$/ {print $NF}' "$1/qmldir" | sort -u)
    for d in $docs; do imports_of "$1/$d"; done
    for impl in impl quickimpl; do [ -f "$1/$impl/qmldir" ] && echo "$2.$impl"; done
}
declare -A seen=()
modules=$(find "$top/qml" -name '*.qml' -print0 | xargs -0 grep -hoE '^\s*import\s+[A-Za-z][A-Za-z0-9_.]*' | awk '{print $2}' | sort -u)
while [ -n "$modules" ]; do
    next=""
    for m in $modules; do
        [ -z "${seen[$m]:-}" ] || continue
        seen[$m]=1
        dir="$qtqml/${m//.//}"
        [ -f "$dir/qmldir" ] || continue
        owner=$(dpkg -S "$dir/qmldir" 2>/dev/null | head -1 | cut -d: -f1)
        [ -n "${depended[$owner]:-}" ] || fail "QML module $m comes from $owner, which the package does not depend on"
        next+=" $(needs_of "$dir" "$m" | sort -u | tr '\n' ' ')"
    done
    modules=$next
done

# Installable: every dependency resolves (nothing is installed).
apt-get install --simulate --no-install-recommends "$deb" >"$tmp/apt.log" 2>&1 \
    && grep -q "^Inst podscope " "$tmp/apt.log" || { cat "$tmp/apt.log"; fail "apt-get would not install the package"; }

lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1
grep -v "running with root privileges" "$tmp/lintian.log"
! grep -q "^E: " "$tmp/lintian.log" || fail "lintian reports errors"

# ------------------------------------------------------- the unpacked files
root=$tmp/root
dpkg -x "$deb" "$root" || fail "dpkg -x"
for f in usr/bin/podscope usr/bin/podsim usr/share/applications/podscope.desktop \
    usr/share/metainfo/podscope.metainfo.xml usr/share/icons/hicolor/48x48/apps/podscope.png \
    usr/share/doc/podscope/copyright usr/share/doc/podscope/changelog.gz; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
grep -qx "Exec=podscope" "$root/usr/share/applications/podscope.desktop" || fail "the menu entry starts something else"
grep -qx "Icon=podscope" "$root/usr/share/applications/podscope.desktop" || fail "the menu entry has another icon"
if ldd "$root/usr/bin/podscope" | grep -E "not found|$build"; then fail "the program needs libraries from elsewhere"; fi

# The installed program, in a clean environment: no build tree, no library path.
home=$tmp/home work=$tmp/work
mkdir -p "$home" "$work"
run() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$tmp" "$@"
}
out=$(cd "$work" && run "$root/usr/bin/podscope" --version 2>&1); rc=$?
[ $rc -eq 0 ] || fail "--version exits with $rc"
[ "$out" = "podscope $version" ] || fail "--version prints: $out"
out=$(cd "$work" && run "$root/usr/bin/podscope" --help 2>&1); rc=$?
[ $rc -eq 0 ] || fail "--help exits with $rc"
for option in --help --version "--config FILE" "--connect LINK" "--stream URL"; do
    grep -qe "$option" <<<"$out" || fail "--help does not list $option: $out"
done
for tool in "$root"/usr/bin/*; do
    [ -e "$root/usr/share/man/man1/$(basename "$tool").1.gz" ] || fail "$(basename "$tool") has no manual page"
    [ "$(basename "$tool")" = podscope ] && continue
    (cd "$work" && run "$tool" --help >/dev/null 2>&1) || fail "$(basename "$tool") --help fails unpacked"
done
out=$(cd "$work" && run "$root/usr/bin/podscope" --bogus 2>&1); rc=$?
[ $rc -eq 2 ] || fail "a bad option exits with $rc"
grep -q "unknown option '--bogus'" <<<"$out" || fail "a bad option is not named: $out"

# Its window, with a settings file of loopback addresses where nothing answers.
config=$tmp/loopback.ini
printf '[RTSP]\nrtspIp=rtsp://127.0.0.1:9/live0\n\n[TCP]\ndeviceIp=127.0.0.1\ndevicePort=9\n' >"$config"
(cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$tmp" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
    "$root/usr/bin/podscope" --config "$config") >"$tmp/app.log" 2>&1 &
app=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^TAVIKControl$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.2
done
[ -n "$window" ] || fail "the installed program shows no window"
# What the running window loaded of Qt's QML modules comes from its dependencies too.
for lib in $(awk -v dir="$qtqml/" 'index($6, dir) == 1 {print $6}' "/proc/$app/maps" 2>/dev/null | sort -u); do
    owner=$(dpkg -S "$lib" 2>/dev/null | head -1 | cut -d: -f1)
    [ -n "${depended[$owner]:-}" ] || fail "the window loaded $lib of $owner, which the package does not depend on"
done
if [ -n "${PODSCOPE_SHOT_DIR:-}" ] && [ -n "$window" ]; then
    sleep 1
    import -window root "$PODSCOPE_SHOT_DIR/installed.png" || fail "no screenshot"
fi
kill -TERM "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=""
grep -qF "settings file $config (--config)" "$tmp/app.log" || fail "the program did not take --config"
[ ! -e "$home/.config/podscope" ] || fail "with --config the user's directory was made"
[ ! -e "$work/device_config.ini" ] || fail "a settings file was written in the working directory"
if [ $failures -ne 0 ]; then
    echo "--- the program's output:"
    cat "$tmp/app.log"
fi

[ $failures -eq 0 ] && echo "PASS: package" || echo "$failures failure(s)"
exit $((failures > 0))
