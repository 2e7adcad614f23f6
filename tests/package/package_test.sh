#!/usr/bin/env bash
# The Debian package as a user meets it, without installing it: built with
# CPack from this build folder, unpacked into a temporary root, checked by
# lintian, desktop-file-validate and appstreamcli, and its programs, man
# pages and icons used from there.
#   package_test.sh BUILD_FOLDER VERSION
set -u
build="$1"
version="$2"
source "$(dirname "$0")/../shell_lib.sh"

arch=$(dpkg --print-architecture)
deb="$work/rechtecke_${version}_${arch}.deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
[ -f "$deb" ] || { ls "$work"; echo "FAIL: no $deb"; exit 1; }

# Control fields and contents.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-wine qt6-qpa-plugins libqt6widgets6 libqt6charts6 libpng16-16 libc6; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = "science" ] || fail "Section is $(dpkg-deb -f "$deb" Section)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is $(dpkg-deb -f "$deb" Version)"
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -E '^\./(usr/.*)?$')
[ -z "$outside" ] || fail "files outside /usr: $outside"

# The validators and lintian.
root="$work/root"
dpkg -x "$deb" "$root"
share="$root/usr/share"
desktop="$share/applications/io.github.rechtecke.Rechtecke.desktop"
metainfo="$share/metainfo/io.github.rechtecke.Rechtecke.metainfo.xml"
desktop-file-validate "$desktop" >"$work/dfv" 2>&1 || fail "desktop-file-validate: $(cat "$work/dfv")"
grep -q '^Exec=rechtecke --history$' "$desktop" || fail "no desktop action with --history"
appstreamcli validate --no-net "$metainfo" >"$work/as" 2>&1 || fail "appstreamcli: $(cat "$work/as")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo names no release $version"
lintian "$deb" >"$work/lintian" 2>&1
code=$?
grep -v 'running with root privileges' "$work/lintian"
[ "$code" -eq 0 ] || fail "lintian exited $code"
grep -q '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"

# The programs from the unpacked root.
bin="$root/usr/bin"
for program in rechtecke rechtecke-trace rechtecke-experiment; do
  [ "$("$bin/$program" --version)" = "$program $version" ] || fail "$program --version: $("$bin/$program" --version)"
done
"$bin/rechtecke-trace" >"$work/search.csv" || fail "a start-values search failed"
"$build/tools/trace/rechtecke-trace" | cmp -s - "$work/search.csv" || fail "the packaged trace differs from the build's"
[ "$(tail -n1 "$work/search.csv" | cut -d, -f4)" -le 100 ] || fail "the search did not finish"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/rechtecke" >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "no display" "$work/err" ||
  fail "without a display: exit $code, '$(cat "$work/err")'"

# Man pages render; icons have their sizes.
for program in rechtecke rechtecke-trace rechtecke-experiment; do
  page="$share/man/man1/$program.1.gz"
  MANWIDTH=80 man -l "$page" >"$work/man" 2>"$work/man.err" || fail "man -l $program: $(cat "$work/man.err")"
  grep -q '^NAME' "$work/man" && grep -q "$program" "$work/man" || fail "the man page of $program has no NAME"
  # The description once, nothing of the build machine in it.
  [ "$(tr -s ' \n' ' ' <"$work/man" | grep -o -E 'runs every setting|runs the search of|opens one window' | wc -l)" -eq 1 ] ||
    fail "the man page of $program does not describe it exactly once"
  grep -q 'the processors:' "$work/man" && fail "the man page of $program names the build machine's processors"
done
grep -q '^MERGE' "$work/man" && grep -q 'the folder for the merged files' "$work/man" ||
  fail "the man page of rechtecke-experiment does not document merge"
for size in 16 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/rechtecke.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "icon $size is missing or of the wrong size"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/rechtecke.svg" || fail "no SVG icon"

finish "package ($(basename "$deb"), $(stat -c %s "$deb") bytes)"
