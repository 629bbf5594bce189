#!/usr/bin/env bash
# The Windows installer under Wine, in a new prefix of its own, as a merchant
# gets it: installed without administrator rights, the files, the Start-menu
# shortcut (target and working folder), the .tnd registration and the command
# it runs, the program started by that command on button files in a folder
# with a blank and in one without (the installed program with the probe of
# the Linux install test loaded into it as a Qt plug-in), "Use this button as
# Default" writing defaults.tnd into the install folder, which the Start-menu
# shortcut then reads; a newer package installed over it; the uninstall,
# which leaves defaults.tnd and the button files.
#
#   install.sh MSI FOLDER WINSHELL PLUGINS UPGRADE_CODE VERSION NEWER_VERSION MSI_SCRIPT MSI_COMMAND...
#
# FOLDER is the stripped folder the package holds; MSI_COMMAND, followed by
# -DVERSION=, -DOUTPUT= and -P MSI_SCRIPT, makes another package of it. The
# program runs on its own Windows platform plug-in, on a virtual display of
# the test's own.
set -euo pipefail

arguments=("$@")
msi=$1 folder=$2 winshell=$3 plugins=$4 upgrade_code=$5 version=$6 newer_version=$7 msi_script=$8
shift 8
msi_command=("$@")
[[ -f "$msi" ]] || { echo "missing $msi: make windows builds it" >&2; exit 1; }
if [[ -z "${TOLLENDAR_INSTALL_DISPLAY:-}" ]]; then
  TOLLENDAR_INSTALL_DISPLAY=1 exec xvfb-run -a bash "$0" "${arguments[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tollendar-install.XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# Wine's menu builder would write desktop entries and icons into the Unix home.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_CACHE_HOME="$work/cache"
unset WAYLAND_DISPLAY WINEPATH
mkdir -p "$HOME"
wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine=wine64
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "-- $*"; }
windows_path() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# "key=value" lines of a winshell or probe output: the value of one key.
value() { sed -n "s/^$2=//p" "$1" | tr -d '\r' | head -n 1; }
expect() { # what, expected, got
  [[ "$2" == "$3" ]] || fail "$1: expected \"$2\", got \"$3\""
}
shell() { "$wine" "$winshell_exe" "$@" </dev/null; }
msiexec() {
  local started=$SECONDS
  "$wine" msiexec "$@" </dev/null >"$work/msiexec.out" 2>&1 || { fail "msiexec $*: $(tail -n 3 "$work/msiexec.out")"; return 1; }
  echo "   msiexec $1 took $((SECONDS - started)) s"
}

step "a new Wine prefix"
"$wine" wineboot -u </dev/null >/dev/null 2>&1
winshell_exe=$(windows_path "$winshell")
# The probe loaded into the program; Wine hands no QT_ variable of this
# environment to Windows programs.
for setting in "QT_FORCE_STDERR_LOGGING=1" "QT_PLUGIN_PATH=$(windows_path "$plugins")" \
               "QT_QPA_GENERIC_PLUGINS=tollendarprobe"; do
  "$wine" reg add 'HKCU\Environment' /v "${setting%%=*}" /d "${setting#*=}" /f </dev/null >/dev/null 2>&1
done
# The demo page that Create Button opens goes to a stand-in for a browser.
"$wine" reg add 'HKCR\.htm' /ve /d TestBrowser /f </dev/null >/dev/null 2>&1
"$wine" reg add 'HKCR\TestBrowser\shell\open\command' /ve /d "\"$winshell_exe\" browse \"%1\"" /f \
  </dev/null >/dev/null 2>&1
wineserver -w

local_app_data=$("$wine" cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')
app_data=$("$wine" cmd /c 'echo %APPDATA%' </dev/null 2>/dev/null | tr -d '\r')
install_folder="$local_app_data\\Programs\\Tollendar"
installed=$(unix_path "$install_folder")
shortcut="$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Tollendar.lnk"
shortcut_unix=$(unix_path "$shortcut")

step "install $(basename "$msi") for the user"
msiexec /i "$(windows_path "$msi")" /qn

step "the files"
if [[ -d "$installed" ]]; then
  diff -r "$folder" "$installed" >"$work/diff" || fail "the install folder is not the package's folder: $(head -n 5 "$work/diff")"
else
  fail "nothing in $install_folder"
fi

step "the Start-menu shortcut"
if shell link "$shortcut" >"$work/link"; then
  expect "shortcut target" "$install_folder\\tollendar.exe" "$(value "$work/link" target)"
  folder_of_link=$(value "$work/link" folder)
  expect "shortcut working folder" "$install_folder" "${folder_of_link%\\}"
  expect "shortcut arguments" "" "$(value "$work/link" arguments)"
else
  fail "no shortcut $shortcut"
fi

step "the .tnd registration"
if shell association .tnd >"$work/association"; then
  expect ".tnd open command" "\"$install_folder\\tollendar.exe\" \"%1\"" "$(value "$work/association" command)"
  expect ".tnd icon" "$install_folder\\tollendar.exe,0" "$(value "$work/association" icon)"
  [[ -n "$(value "$work/association" progid)" ]] || fail "no ProgId for .tnd"
else
  fail ".tnd is not registered for the user"
fi

step "Apps & features"
products() { # expected version
  if shell products "$upgrade_code" >"$work/products"; then
    expect "installed products" 1 "$(grep -c '^product=' "$work/products")"
    expect "product name" Tollendar "$(value "$work/products" name)"
    expect "product version" "$1" "$(value "$work/products" version)"
  else
    fail "no product of the upgrade code installed"
  fi
}
products "$version"

# Button files: the 13 values, CR LF after each; the picture a stock one,
# found in the program's folder.
button_file() {
  local out=$1; shift
  mkdir -p "$(dirname "$out")"
  : >"$out"
  for value in "$@"; do printf '%s\r\n' "$value" >>"$out"; done
}
values=("Goldschmiede Müller ✓" "12.50" "1" "1" "1234567" "https://shop.example/thanks" "https://shop.example/cancel"
        "Ring 7" "Thank you" "https://shop.example/ipn" "POST" "LINK" "egold3.jpg")
button_file "$work/Shop Files/gold ring.tnd" "${values[@]}"
button_file "$work/shop/b.tnd" "${values[@]}"
stock_size=$(file -b "$folder/egold3.jpg" | grep -o '[0-9]\+x[0-9]\+' | tail -n 1)

opened() { # what, probe output (its standard error beside it, .err)
  expect "$1: exit status" 0 "$(value "$2" status)"
  expect "$1: productname" "${values[0]}" "$(value "$2" productname)"
  expect "$1: picture" "$install_folder\\egold3.jpg" "$(value "$2" But_Name)"
  expect "$1: preview" "$stock_size" "$(value "$2" preview)"
  ! grep -q '^dialog=' "$2" || fail "$1: a file dialog was shown: $(value "$2" dialog)"
  grep -q '^done=' "$2" || fail "$1: the probe did not report: $(tail -n 5 "$2") $(tail -n 5 "$2.err")"
}
for file in "$work/Shop Files/gold ring.tnd" "$work/shop/b.tnd"; do
  name=${file#"$work/"}
  step "open $name as a double-click does"
  status=0
  shell open .tnd "$(windows_path "$file")" >"$work/open" 2>"$work/open.err" || status=$?
  echo "status=$status" >>"$work/open"
  opened "$name" "$work/open"
done

step "Use this button as Default"
status=0
TOLLENDAR_PROBE_SAVE="$(windows_path "$work/shop")\\ring.swf" \
  shell open .tnd "$(windows_path "$work/shop/b.tnd")" >"$work/save" 2>"$work/save.err" || status=$?
echo "status=$status" >>"$work/save"
grep -q '^created=' "$work/save" || fail "Create Button did not run: $(tail -n 5 "$work/save")"
! grep -q '^error=' "$work/save" || fail "Create Button reported $(value "$work/save" error)"
[[ -s "$work/shop/ring.swf" ]] || fail "no SWF written"
# productname, email, returnurl, PaymentType, cancelurl, NoPaymentType, ipnurl, But_Name, javascript
printf '%s\r\n' "${values[0]}" "${values[4]}" "${values[5]}" "${values[10]}" "${values[6]}" "${values[11]}" \
  "${values[9]}" "$install_folder\\egold3.jpg" No >"$work/defaults.expected"
if [[ -f "$installed/defaults.tnd" ]]; then
  cmp -s "$work/defaults.expected" "$installed/defaults.tnd" || fail "defaults.tnd holds $(od -c "$installed/defaults.tnd" | head -n 5)"
else
  fail "no defaults.tnd in the install folder"
fi

step "the Start-menu shortcut starts the program with those defaults"
status=0
shell start "$shortcut" >"$work/start" 2>"$work/start.err" || status=$?
expect "started from the Start menu: exit status" 0 "$status"
expect "started from the Start menu: folder" "$(unix_path "$install_folder")" "$(unix_path "$(value "$work/start" cwd)")"
expect "started from the Start menu: productname" "${values[0]}" "$(value "$work/start" productname)"
expect "started from the Start menu: preview" "$stock_size" "$(value "$work/start" preview)"

step "a newer package over it"
newer="$work/tollendar-$newer_version-setup.msi"
"${msi_command[@]}" -DVERSION="$newer_version" -DOUTPUT="$newer" -P "$msi_script" >/dev/null || fail "could not make the newer package"
msiexec /i "$(windows_path "$newer")" /qn
products "$newer_version"
[[ -f "$installed/tollendar.exe" ]] || fail "the newer package left no program"
[[ -f "$installed/defaults.tnd" ]] || fail "the upgrade removed defaults.tnd"
shell association .tnd >/dev/null || fail ".tnd is not registered after the upgrade"

step "uninstall"
msiexec /x "$(windows_path "$newer")" /qn
left=$(cd "$installed" 2>/dev/null && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
expect "left in the install folder" "./defaults.tnd " "$left"
cmp -s "$work/defaults.expected" "$installed/defaults.tnd" || fail "defaults.tnd changed by the uninstall"
[[ ! -e "$shortcut_unix" ]] || fail "the shortcut is left"
! shell association .tnd >/dev/null || fail ".tnd is still registered"
for key in 'HKCU\Software\Classes\.tnd' 'HKCU\Software\Classes\Tollendar.ButtonFile' 'HKCU\Software\Tollendar'; do
  ! "$wine" reg query "$key" </dev/null >/dev/null 2>&1 || fail "$key is left"
done
! shell products "$upgrade_code" >/dev/null || fail "still listed in Apps & features"
[[ -f "$work/Shop Files/gold ring.tnd" && -f "$work/shop/b.tnd" && -f "$work/shop/ring.swf" ]] ||
  fail "the uninstall removed the user's files"

# Nothing in the Unix home: no desktop entries, menus, icons or MIME types of Wine's.
stray=$(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" -mindepth 1 -not -type d 2>/dev/null | head -n 5 || true)
[[ -z "$stray" ]] || fail "written into the Unix home: $stray"

if ((failures)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "the installer installs, registers, upgrades and uninstalls as it should"
