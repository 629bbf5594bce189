#!/usr/bin/env bash
# The Windows download against the Linux build: unpacks the zip, checks that
# every library its programs load is in the folder or in Windows' own, then
# has its tollendar-make.exe (under Wine, with nothing but the folder to load
# from) and the Linux tollendar-make write the same buttons. The SWF and the
# embed file must be the same bytes; the demo page too, but for the upload
# paths, which each system writes in its own form. Last, the folder's window
# starts on its own Windows platform plug-in (on a virtual display), ended by
# the shown probe the build made (a Qt plug-in in SHOWN_PROBE_PATH).
#
#   same-as-linux.sh LINUX_BIN_DIR WINE_RUN ZIP TEST_DATA_DIR SHOWN_PROBE_PATH
set -euo pipefail

linux_bin=$1 wine_run=$2 zip=$3 data=$4 shown_probe=$5
[[ -f "$zip" ]] || { echo "missing $zip: make windows builds it" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$work/download"
(cd "$work/download" && cmake -E tar xf "$zip")
folder="$work/download/Tollendar"
[[ -f "$folder/tollendar-make.exe" && -f "$folder/tollendar.exe" ]] || { fail "the zip holds no Tollendar folder with both programs"; exit 1; }

# Every library named in an import table: in the folder, or one that every
# Windows 10 and later has (an API set is resolved by its loader). Wine's own
# folder is no judge: it brings libraries Windows lacks (zlib1.dll).
windows_libraries=(advapi32 authz comdlg32 d3d11 d3d9 dwmapi dwrite dxgi gdi32 imm32 kernel32 mpr msvcrt netapi32
                   ole32 oleaut32 shcore shell32 shlwapi user32 userenv uxtheme version winmm ws2_32 wtsapi32)
known=" ${windows_libraries[*]} "
while IFS= read -r -d '' binary; do
  while read -r dll; do
    name=${dll,,}
    [[ "$name" == api-ms-win-* || "$name" == ext-ms-win-* || "$known" == *" ${name%.dll} "* ]] && continue
    if [[ -z "$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit)" ]]; then
      fail "${binary#"$folder"/} needs $dll, which is neither in the folder nor part of Windows"
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$folder" \( -iname '*.exe' -o -iname '*.dll' \) -print0)

# A button file of the 13 values, CR LF after each.
button_file() {
  local out=$1; shift
  : > "$out"
  for value in "$@"; do printf '%s\r\n' "$value" >> "$out"; done
}

# A test picture, or one made below (a full path).
picture_path() {
  if [[ "$1" == /* ]]; then echo "$1"; else echo "$data/$1"; fi
}

# One case: the same button file and picture in a Linux and a Windows folder,
# each tool run in its own; then the outputs compared.
same_button() {
  local name=$1 picture=$2 swf=$3; shift 3
  local options=("$@")
  local linux="$work/linux/$name" windows="$work/windows/$name"
  mkdir -p "$linux" "$windows"
  for dir in "$linux" "$windows"; do
    cp "$work/b.tnd" "$dir/b.tnd"
    [[ -z "$picture" ]] || cp "$(picture_path "$picture")" "$dir/"
  done
  (cd "$linux" && "$linux_bin/tollendar-make" "${options[@]}" b.tnd "$swf" > "$work/linux-$name.out")
  (cd "$windows" && LC_ALL=C.UTF-8 "$wine_run" --alone "$folder/tollendar-make.exe" "${options[@]}" b.tnd "$swf" \
     > "$work/windows-$name.out") || fail "$name: tollendar-make.exe failed"

  local base=${swf%.swf}
  local outputs=("$swf")
  [[ " ${options[*]} " == *" --javascript "* ]] && outputs+=("$base.js")
  [[ " ${options[*]} " == *" --page "* ]] && outputs+=(demobutton.htm)
  local windows_folder="Z:${windows//\//\\}\\"
  local expected_out=""
  for file in "${outputs[@]}"; do
    expected_out+="$windows_folder$file"$'\r\n'
    [[ -f "$linux/$file" ]] || { fail "$name: the Linux tool wrote no $file"; continue; }
    if [[ "$file" == demobutton.htm ]]; then
      # The upload paths in each system's form: the Windows folder becomes the Linux one.
      FROM="$windows_folder" TO="$linux/" perl -pe 's/\Q$ENV{FROM}\E/$ENV{TO}/g' "$windows/$file" > "$work/page"
      cmp -s "$linux/$file" "$work/page" || fail "$name: $file differs beyond its paths"
      grep -qF "$windows_folder$swf" "$windows/$file" || fail "$name: $file does not name the SWF in Windows form"
    else
      cmp -s "$linux/$file" "$windows/$file" || fail "$name: $file differs"
    fi
  done
  # Each file written, in full, in UTF-8, with Windows line ends.
  printf '%s' "$expected_out" > "$work/expected-$name.out"
  cmp -s "$work/expected-$name.out" "$work/windows-$name.out" ||
    fail "$name: printed $(od -c "$work/windows-$name.out" | head -n 8)"
}

button_file "$work/b.tnd" "Goldschmiede Müller ✓" "12.50" "1" "1" "1234567" "https://shop.example/danke?x=1&y=ü" \
  "https://shop.example/cancel" "Ring 7 – 金" "Vielen Dank für Ihren Einkauf" "https://shop.example/ipn" \
  "POST" "LINK" "browser-button.jpg"
same_button jpeg browser-button.jpg "Bob's Münze & Co.swf" --background 336699 --javascript --page

button_file "$work/b.tnd" "Shop" "" "" "" "1234567" "" "" "" "" "" "GET" "" "browser-transparent.gif"
same_button gif browser-transparent.gif gif.swf --page

# Large movies, where samples decide how the picture's bytes are packed: a
# test picture's tables before a long made-up scan (the tools copy a JPEG's
# scan, they do not decode it), one that entropy coding shrinks (64 symbols)
# and one that nothing shrinks (random bytes, none of them 0xFF).
jpeg_with_scan() { # OUT PERL_SCAN
  local jpeg=$data/browser-button.jpg sos length
  sos=$(LC_ALL=C grep -obUaP '\xFF\xDA' "$jpeg" | head -n 1 | cut -d: -f1)
  length=$(od -An -tu1 -j $((sos + 2)) -N 2 "$jpeg" | awk '{ print $1 * 256 + $2 }')
  head -c $((sos + 2 + length)) "$jpeg" > "$1"
  perl -e "$2" >> "$1"
  printf '\xFF\xD9' >> "$1"
}
mkdir "$work/made"
jpeg_with_scan "$work/made/symbols.jpg" 'srand(8); my @s = ("A".."Z", "a".."z", 0..9, "+", "/"); print map { $s[int rand 64] } 1..300000'
jpeg_with_scan "$work/made/noise.jpg" 'srand(7); print map { chr(int rand 255) } 1..300000'
for made in symbols noise; do
  button_file "$work/b.tnd" "Shop" "12.50" "1" "1" "1234567" "https://shop.example/thanks" "" "" "" "" "POST" "" "$made.jpg"
  same_button "large-$made" "$work/made/$made.jpg" "$made.swf"
done

# The picture found in each tool's own folder: the stock pictures of the download.
button_file "$work/b.tnd" "Shop" "5" "1" "1" "7654321" "" "" "" "" "" "POST" "POST" "egold3.jpg"
same_button stock "" stock.swf --javascript

# The window of the download, on its own platform plug-in: shown, then ended.
# Wine hands a QT_ variable over only under the name WINEQT_...
if ! (cd "$work" && WINEQT_QPA_GENERIC_PLUGINS=shownprobe WINEQT_PLUGIN_PATH="Z:$shown_probe" "$wine_run" --display "$folder/tollendar.exe" -platform windows \
        > "$work/window.out" 2> "$work/window.err") || ! grep -q shown "$work/window.out"; then
  fail "the window of the download did not start: $(tail -n 5 "$work/window.err")"
fi

if ((failures)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "the download writes the same files as the Linux build"
