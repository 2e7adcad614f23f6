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
tools_deb="$work/rechtecke-tools_${version}_${arch}.deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
[ -f "$deb" ] && [ -f "$tools_deb" ] || { ls "$work"; echo "FAIL: no $deb and $tools_deb"; exit 1; }

# Control fields and contents. The tools depend on nothing but the C and C++
# run-times, libpng and pagmo2 (libpagmo8, which brings Boost.Serialization
# and TBB); the window on the tools of the same version, Qt, its font and
# Qt's platform plugins.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in "rechtecke-tools (= $version)" fonts-wine qt6-qpa-plugins libqt6widgets6 libqt6charts6 libc6; do
  [[ "$depends" == *"$needed"* ]] || fail "rechtecke: Depends lacks $needed: $depends"
done
tools_depends=$(dpkg-deb -f "$tools_deb" Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//' | sort | tr '\n' ' ')
[ "$tools_depends" = "libc6 libgcc-s1 libpagmo8 libpng16-16 libstdc++6 " ] ||
  fail "rechtecke-tools: Depends is '$(dpkg-deb -f "$tools_deb" Depends)'"
for package in "$deb" "$tools_deb"; do
  [ "$(dpkg-deb -f "$package" Section)" = "science" ] || fail "$package: Section is $(dpkg-deb -f "$package" Section)"
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "$package: Version is $(dpkg-deb -f "$package" Version)"
  outside=$(dpkg-deb -c "$package" | awk '{print $6}' | grep -v -E '^\./(usr/.*)?$')
  [ -z "$outside" ] || fail "$package: files outside /usr: $outside"
done
dpkg-deb -c "$tools_deb" | grep -q -E 'usr/bin/rechtecke(-plot)?$' && fail "rechtecke-tools holds a program with a window"
# The page goes with the window's package when the build made it.
if [ -f "$build/rechtecke.html" ]; then
  dpkg-deb -c "$deb" | grep -q ' \./usr/share/rechtecke/rechtecke\.html$' ||
    fail "rechtecke does not carry /usr/share/rechtecke/rechtecke.html"
fi

# A minimal cluster node: the tools package alone, its programs needing no
# Qt library, a small experiment run from it, and --plot saying in one line
# that plots need the other package.
node="$work/node"
dpkg -x "$tools_deb" "$node"
for program in rechtecke-trace rechtecke-experiment; do
  needed=$(objdump -p "$node/usr/bin/$program" | awk '/NEEDED/ {print $2}' | sort | tr '\n' ' ')
  for library in $needed; do
    case "$library" in
      libc.so.6 | libm.so.6 | libstdc++.so.6 | libgcc_s.so.1 | libpng16.so.16 | libpagmo.so.8) ;;
      *) fail "$program on a cluster node needs $library" ;;
    esac
  done
  ldd "$node/usr/bin/$program" | grep -q -i qt && fail "$program loads Qt: $(ldd "$node/usr/bin/$program")"
  echo "$program needs: $needed"
done
env -i PATH=/usr/bin:/bin "$node/usr/bin/rechtecke-experiment" --out "$work/node-run" --numbers 8 \
  --mutate 0:2 --repeat 3 --plot >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 0 ] || fail "an experiment on the cluster node: exit $code, $(cat "$work/err")"
[ -s "$work/node-run/comparison.csv" ] || fail "the cluster node's experiment wrote no comparison.csv"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q 'rechtecke-plot' "$work/err" ||
  fail "--plot on a cluster node: '$(cat "$work/err")'"

# The validators and lintian.
root="$work/root"
dpkg -x "$deb" "$root"
dpkg -x "$tools_deb" "$root"
share="$root/usr/share"
desktop="$share/applications/io.github.rechtecke.Rechtecke.desktop"
metainfo="$share/metainfo/io.github.rechtecke.Rechtecke.metainfo.xml"
desktop-file-validate "$desktop" >"$work/dfv" 2>&1 || fail "desktop-file-validate: $(cat "$work/dfv")"
grep -q '^Exec=rechtecke --history$' "$desktop" || fail "no desktop action with --history"
appstreamcli validate --no-net "$metainfo" >"$work/as" 2>&1 || fail "appstreamcli: $(cat "$work/as")"
# One version everywhere: CMake's, the metainfo's newest release, the Debian
# changelog's first entry and NEWS.md's first heading.
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo names no release $version"
[ "$(grep -o '<release version="[^"]*"' "$metainfo" | head -1)" = "<release version=\"$version\"" ] ||
  fail "the metainfo's newest release is not $version"
changelog="$share/doc/rechtecke/changelog.gz"
for recipe in slurm-submit.sh slurm-array.sh parallel-ssh.sh irace/target-runner irace/parallel-irace-slurm; do
  [ -x "$share/doc/rechtecke-tools/examples/$recipe" ] || fail "the tools package holds no recipe $recipe"
done
[ "$(zcat "$changelog" | head -1 | cut -d' ' -f2)" = "($version)" ] ||
  fail "the Debian changelog starts with $(zcat "$changelog" | head -1)"
news="$(dirname "$0")/../../NEWS.md"
[ "$(grep -m1 '^## ' "$news" | cut -d' ' -f2)" = "$version" ] ||
  fail "NEWS.md starts with $(grep -m1 '^## ' "$news")"
lintian "$deb" "$tools_deb" >"$work/lintian" 2>&1
code=$?
grep -v 'running with root privileges' "$work/lintian"
[ "$code" -eq 0 ] || fail "lintian exited $code"
grep -q '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"

# The programs from the unpacked root.
bin="$root/usr/bin"
for program in rechtecke rechtecke-plot rechtecke-trace rechtecke-experiment; do
  [ "$("$bin/$program" --version)" = "$program $version" ] || fail "$program --version: $("$bin/$program" --version)"
done
"$bin/rechtecke-trace" >"$work/search.csv" || fail "a start-values search failed"
"$build/tools/trace/rechtecke-trace" | cmp -s - "$work/search.csv" || fail "the packaged trace differs from the build's"
[ "$(tail -n1 "$work/search.csv" | cut -d, -f4)" -le 100 ] || fail "the search did not finish"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/rechtecke" >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "no display" "$work/err" ||
  fail "without a display: exit $code, '$(cat "$work/err")'"

# With both packages, --plot finds rechtecke-plot beside the tool.
"$bin/rechtecke-experiment" --out "$work/both" --numbers 8 --mutate 0:2 --repeat 3 --plot 2>"$work/err" ||
  fail "--plot with both packages: $(cat "$work/err")"
[ -s "$work/both/ecdf.svg" ] && [ -s "$work/both/sweep.png" ] || fail "--plot with both packages drew nothing"

# Man pages render; icons have their sizes.
for program in rechtecke rechtecke-plot rechtecke-trace rechtecke-experiment; do
  page="$share/man/man1/$program.1.gz"
  MANWIDTH=80 man -l "$page" >"$work/man" 2>"$work/man.err" || fail "man -l $program: $(cat "$work/man.err")"
  grep -q '^NAME' "$work/man" && grep -q "$program" "$work/man" || fail "the man page of $program has no NAME"
  # The description once, nothing of the build machine in it.
  [ "$(tr -s ' \n' ' ' <"$work/man" | grep -o -E 'runs every setting|runs the search of|opens one window|reads the files that' | wc -l)" -eq 1 ] ||
    fail "the man page of $program does not describe it exactly once"
  grep -q 'the processors:' "$work/man" && fail "the man page of $program names the build machine's processors"
done
MANWIDTH=80 man -l "$share/man/man1/rechtecke-experiment.1.gz" >"$work/man" 2>/dev/null
grep -q '^MERGE' "$work/man" && grep -q 'the folder for the merged files' "$work/man" ||
  fail "the man page of rechtecke-experiment does not document merge"
for size in 16 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/rechtecke.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "icon $size is missing or of the wrong size"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/rechtecke.svg" || fail "no SVG icon"

finish "packages ($(basename "$deb") $(stat -c %s "$deb") bytes, $(basename "$tools_deb") $(stat -c %s "$tools_deb") bytes)"
