#!/usr/bin/env bash
# Builds the Debian package from a built tree, installs it with apt as a user
# would, uses both commands from the PATH, checks what the desktop reads, then
# purges the package and checks that nothing of it is left behind.
#
# Usage: tests/package/test-package.sh [BUILD-FOLDER]   (default: build)
#
# It changes this system's /usr, so it runs only as root and only when
# QUARVEL_PACKAGE_TEST=1 (scripts/test-package sets it); otherwise it reports
# itself skipped (exit 77, which ctest counts as skipped).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(realpath "${1:-$source_dir/build}")

if [[ ${QUARVEL_PACKAGE_TEST:-} != 1 ]]; then
  echo "skipped: installs into this system; set QUARVEL_PACKAGE_TEST=1 to run it"
  exit 77
fi
if [[ $(id -u) != 0 ]]; then
  echo "skipped: installing a package needs root"
  exit 77
fi

app_dir=/usr/lib/quarvel
work=$(mktemp -d /tmp/quarvel-package.XXXXXX)
installed_here=0
passed=0
failed=0

cleanup() {
  if ((installed_here)) && dpkg-query -W -f='${Status}' quarvel 2>/dev/null | grep -q "ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quarvel >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok - $1"; passed=$((passed + 1)); }
fail() { echo "FAILED - $1"; failed=$((failed + 1)); }
check() { # check DESCRIPTION COMMAND...
  local description=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then pass "$description"; else fail "$description"; sed 's/^/    /' "$work/check.log"; fi
}
finish() {
  echo "$passed passed, $failed failed"
  if ((failed)); then exit 1; fi
  exit 0
}

# The programs run as a fresh user would: settings, calibre's configuration
# and the work folders land in a home of their own.
export HOME=$work/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME

echo "== Building the package from $build_dir"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack builds the package"; finish; }
debs=("$work"/package/quarvel_*.deb)
[[ -f ${debs[0]} ]] || { fail "cpack writes quarvel_*.deb"; finish; }
deb=${debs[0]}
pass "cpack builds $(basename "$deb")"

version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "   Version: $version"
echo "   Depends: $depends"
depends_on() { # the package names in Depends, alternatives and versions aside
  tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -qxF "$1"
}
# What the program starts, and what the window and the unzip library link.
for needed in calibre libqt6widgets6 libzip4 tesseract-ocr-eng; do
  check "Depends names $needed" depends_on "$needed"
done
# The embedded tools are written out and started at run time: each library
# one of them loads must come from a package the package depends on.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
declare -A owners=()
while IFS= read -r -d '' tool; do
  [[ $(head -c 4 "$tool" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] || continue
  for soname in $(readelf -d "$tool" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)
    owners[${owner:-"(no package for $soname)"}]+=" ${tool#"$build_dir"/toolset/}"
  done
done < <(find "$build_dir/toolset" -type f -not -path '*/CMakeFiles/*' -print0)
((${#owners[@]})) || fail "the build's tool set holds embedded tools"
for owner in "${!owners[@]}"; do
  users=$(tr ' ' '\n' <<<"${owners[$owner]}" | sort -u | paste -sd ' ' | sed 's/^ //')
  check "Depends names $owner (for $users)" depends_on "$owner"
done
check "no test program is packaged" bash -c "! dpkg-deb -c '$deb' | grep -Eq '/(unit|gui|e2e)_test_'"

echo "== Installing it"
if (cd "$work/package" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$(basename "$deb")") >"$work/apt.log" 2>&1; then
  installed_here=1
  pass "apt-get installs the package"
else
  cat "$work/apt.log"
  fail "apt-get installs the package"
  finish
fi
dpkg -L quarvel | sort >"$work/files"

echo "== The commands"
for command in quarvel quarvel-convert; do
  check "$command is on the PATH as /usr/bin/$command" test "$(command -v $command)" = "/usr/bin/$command"
  check "/usr/bin/$command is a relative link into $app_dir" \
    test "$(readlink /usr/bin/$command)" = "../lib/quarvel/$command"
  check "$app_dir/$command is a real executable" bash -c "test -x '$app_dir/$command' && ! test -L '$app_dir/$command'"
done
for file in libvbuzip10.so HAND-M.CUR drag.ico x/o.cjs; do
  check "$app_dir/$file is installed" test -f "$app_dir/$file"
done

check "quarvel-convert --version names the package's version" \
  test "$(quarvel-convert --version)" = "quarvel-convert $version"
# No display at all: the window's program must answer without opening one.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$@"; }
check "quarvel --version names the package's version without a display" \
  test "$(no_display quarvel --version)" = "quarvel $version"
check "quarvel --help explains the command without a display" \
  bash -c "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb quarvel --help | grep -q '^Usage: quarvel '"

# The smallest sample keeps the run short; the conversion unpacks calibre.zip
# with the unzip library, so it also proves that the program found its folder
# from the link on the PATH.
sample=$(ls -S "$app_dir"/Samples/*.djvu | tail -n 1)
name=$(basename "$sample" .djvu)
mkdir -p "$work/out"
echo "   converting $sample"
if quarvel-convert --out "$work/out" "$sample" >"$work/convert.log" 2>&1; then
  pass "quarvel-convert converts $name.djvu from the PATH"
else
  sed 's/^/    /' "$work/convert.log"
  fail "quarvel-convert converts $name.djvu from the PATH"
fi
check "$name.mobi is a MOBI book" bash -c "test \"\$(dd if='$work/out/$name.mobi' bs=1 skip=60 count=8 2>/dev/null)\" = BOOKMOBI"

# The window starts from the link with its own files found beside the real
# executable; offscreen, it is still running when the timeout ends it.
set +e
QT_QPA_PLATFORM=offscreen timeout 5 quarvel >"$work/window.log" 2>&1
window_status=$?
set -e
if ((window_status == 124)); then pass "quarvel starts from the PATH and keeps running"; else
  sed 's/^/    /' "$work/window.log"
  fail "quarvel starts from the PATH and keeps running (exit $window_status)"
fi
# At its first start the window records the files of its Samples folder; the
# record stays empty when the folder is not found beside the real executable.
check "quarvel finds its Samples folder from the link" grep -q '^Snapshot=.' "$HOME/.config/Wendmoor.ini"

echo "== What the desktop reads"
desktop=/usr/share/applications/org.example.quarvel.desktop
metainfo=/usr/share/metainfo/org.example.quarvel.metainfo.xml
check "the desktop entry is installed" test -f "$desktop"
echo "   desktop-file-validate $desktop:"
if desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && ! [[ -s $work/desktop.log ]]; then
  echo "    (no findings)"
  pass "desktop-file-validate finds nothing"
else
  sed 's/^/    /' "$work/desktop.log"
  fail "desktop-file-validate finds nothing"
fi
if [[ -f /usr/share/applications/mimeinfo.cache ]]; then
  check "DjVu documents open with Quarvel" grep -Eq '^image/vnd\.djvu=(.*;)?org\.example\.quarvel\.desktop;' \
    /usr/share/applications/mimeinfo.cache
fi
check "the metainfo file is installed" test -f "$metainfo"
echo "   appstreamcli validate --no-net --pedantic $metainfo:"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/metainfo.log" 2>&1 || true
sed 's/^/    /' "$work/metainfo.log"
check "appstreamcli finds nothing, not even a pedantic point" grep -qx '.*Validation was successful\.' "$work/metainfo.log"
for size in 16 22 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/quarvel.png
  check "icon ${size}x${size} is a PNG of that size" bash -c "file '$icon' | grep -q 'PNG image data, $size x $size'"
done
for command in quarvel quarvel-convert; do
  page=/usr/share/man/man1/$command.1.gz
  check "man page of $command is installed" test -f "$page"
  check "man page of $command names the command" bash -c "zcat '$page' | grep -q '^$command \\\\- '"
done
check "man page of quarvel-convert explains --out" bash -c "zcat /usr/share/man/man1/quarvel-convert.1.gz | grep -q -- 'out'"
# Both pages say what the environment changes, which files the program
# keeps, and how it is used.
page_has() { # page_has PAGE EXTENDED-REGEX: a line of the page's source matches
  zcat "$1" | grep -Eq -- "$2"
}
for command in quarvel quarvel-convert; do
  page=/usr/share/man/man1/$command.1.gz
  for section in ENVIRONMENT FILES EXAMPLES; do
    check "man page of $command has a section $section" page_has "$page" "^\.SH \"?$section\"?\$"
  done
  for variable in TEMP QUARVEL_STALL_SECONDS XDG_CACHE_HOME; do
    check "man page of $command explains $variable" page_has "$page" "^\.B $variable\$"
  done
  check "man page of $command names the work folder" page_has "$page" 'quarvel-work'
done
check "man page of quarvel names the settings file" page_has /usr/share/man/man1/quarvel.1.gz 'Wendmoor\.ini'
check "man page of quarvel explains --list" page_has /usr/share/man/man1/quarvel.1.gz '^\.B \\-\\-list$'
check "quarvel --list prints the documents without a display" \
  bash -c "test \"\$(env -u DISPLAY -u WAYLAND_DISPLAY quarvel --list '$app_dir/Samples' | wc -l)\" -eq 3"
# The screens of --device are one list inside the option's paragraph: every
# screen a line of its own, indented deeper than the option.
device_list_in_paragraph() {
  local page keys key line option_indent
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -P cat quarvel-convert 2>/dev/null)
  option_indent=$(grep -m1 -- '--device SCREEN' <<<"$page" | sed 's/[^ ].*//' | wc -c)
  keys=$(quarvel-convert --help | sed -n '/--device/,/WIDTHxHEIGHT/p' | grep -o '^ \{8,\}[0-9][^ ]*' | tr -d ' ')
  [[ -n $keys ]] || { echo "the help lists no screens"; return 1; }
  while read -r key; do
    line=$(grep -m1 -- "^ *$key  " <<<"$page") || { echo "no line of its own: $key"; return 1; }
    (( $(sed 's/[^ ].*//' <<<"$line" | wc -c) > option_indent )) || { echo "not inside --device: $line"; return 1; }
  done <<<"$keys"
}
check "quarvel-convert(1) lays out the screens of --device as a list in its paragraph" device_list_in_paragraph
# Every screen size of the help, as man shows the installed page: "×" in a
# UTF-8 locale, "x" in an ASCII one, never "??".
page_shows_sizes() { # page_shows_sizes LOCALE SIGN
  local page sizes size
  page=$(LC_ALL=$1 MANWIDTH=80 man -P cat quarvel-convert 2>/dev/null | tr -s ' \n' '  ')
  sizes=$(quarvel-convert --help | grep -o '[0-9]\+ × [0-9]\+' | sed "s/×/$2/")
  [[ -n $sizes ]] || { echo "the help shows no screen size"; return 1; }
  while read -r size; do
    grep -qF -- "$size" <<<"$page" || { echo "not in the page: $size"; return 1; }
  done <<<"$sizes"
  ! grep -q '??' <<<"$page"
}
check "quarvel-convert(1) shows the screen sizes as written (UTF-8)" page_shows_sizes C.UTF-8 ×
check "quarvel-convert(1) shows the screen sizes as written (ASCII)" page_shows_sizes C x
# Debian's documents: a machine-readable copyright file that names the
# licence of every bundled part, and the README.
doc=/usr/share/doc/quarvel
check "$doc/copyright is installed, uncompressed" test -f "$doc/copyright"
check "the copyright file is machine-readable (DEP-5)" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
every_licence_explained() { # each License of a Files paragraph has a paragraph of its own
  local licence
  while read -r licence; do
    grep -q "^License: $licence\$" <(awk 'BEGIN{RS=""} !/^Files:/' "$doc/copyright") ||
      { echo "no text for the licence $licence"; return 1; }
  done < <(awk 'BEGIN{RS=""} /^Files:/' "$doc/copyright" | sed -n 's/^License: //p' | sort -u)
}
check "every licence of the copyright file is given" every_licence_explained
for part in tiff2pdf DjVuLibre libzip qpdf unziplib; do
  check "the copyright file names $part" grep -q "$part" "$doc/copyright"
done
check "$doc/README.md.gz is the README" bash -c "zcat '$doc/README.md.gz' | head -1 | grep -q '^# Quarvel'"

# What a user reads before installing, and in the menu, names every format.
description=$(dpkg-deb -f "$deb" Description)
for format in MOBI AZW3 EPUB; do
  check "the package description names $format" grep -q "$format" <<<"$description"
  check "the desktop entry's comment names $format" grep -q "^Comment=.*$format" "$desktop"
  check "the metainfo summary names $format" grep -q "<summary>.*$format.*</summary>" "$metainfo"
  check "quarvel(1) names $format" bash -c "zcat /usr/share/man/man1/quarvel.1.gz | grep -q '^quarvel .*$format'"
done

echo "== Purging it"
check "apt-get purges the package" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quarvel
installed_here=0
check "dpkg no longer knows the package" bash -c "! dpkg-query -W -f='\${Status}' quarvel 2>/dev/null | grep -q installed"
left=()
while read -r path; do
  # Folders such as /usr/bin stay for other packages; files and links go, and
  # so does every folder of the program's own.
  if [[ -L $path || (-e $path && ! -d $path) ]]; then
    left+=("$path")
  elif [[ -d $path && ($path == "$app_dir" || $path == "$app_dir"/* || $path == /usr/share/doc/quarvel) ]]; then
    left+=("$path/")
  fi
done <"$work/files"
if ((${#left[@]} == 0)); then
  pass "nothing of the $(wc -l <"$work/files") listed paths is left"
else
  printf '    left: %s\n' "${left[@]}"
  fail "nothing of the package is left"
fi

finish
