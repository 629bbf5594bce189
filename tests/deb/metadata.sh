#!/usr/bin/env bash
# metadata.sh SOURCE VERSION TOOL: debian/ agrees with the project. The
# changelog's upstream version is the project's VERSION and the tool's
# --version; Build-Depends are what scripts/install-deps installs for
# building (but g++ and make, which every Debian build has) and Recommends
# what it installs for running. Read with dpkg's own parsers; skipped
# (status 77) where they are missing.
set -euo pipefail
source=$1 version=$2 tool=$3

if ! command -v dpkg-parsechangelog >/dev/null || ! perl -MDpkg::Control::Info -e 1 2>/dev/null; then
  echo "skipped: dpkg-dev is missing (scripts/install-deps --test)"
  exit 77
fi
failures=0
fail() {
  echo "$*" >&2
  failures=$((failures + 1))
}

packaged=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[[ $packaged == "$version"-* ]] || fail "debian/changelog is at $packaged, the project at $version"
said=$("$tool" --version)
[[ $said == "tollendar-make $version" ]] || fail "tollendar-make --version says \"$said\", the project is $version"

# A field of debian/control's paragraph (0: the source, 1: the package) as
# the package names it lists, sorted, one a line; versions and alternatives
# kept as written.
field() {
  perl -MDpkg::Control::Info -MDpkg::Deps -e '
    my ($file, $paragraph, $name) = @ARGV;
    my $info = Dpkg::Control::Info->new($file);
    my @paragraphs = ($info->get_source(), $info->get_packages());
    my $value = $paragraphs[$paragraph]->{$name} // "";
    print map { "$_\n" } sort map { "$_" } deps_parse($value)->get_deps();
  ' "$source/debian/control" "$@"
}
listed() {
  "$source/scripts/install-deps" --list "$1" | sort
}

expected=$( (echo 'debhelper-compat (= 13)'; listed build | grep -vx -e g++ -e make) | sort)
actual=$(field 0 Build-Depends)
[[ $actual == "$expected" ]] ||
  fail "debian/control's Build-Depends differ from scripts/install-deps --list build:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
actual=$(field 1 Recommends)
[[ $actual == "$(listed run)" ]] ||
  fail "debian/control's Recommends differ from scripts/install-deps --list run:"$'\n'"$(diff <(listed run) <(echo "$actual"))"

((failures == 0)) || exit 1
echo "debian/ agrees with the project: version $version, the build and run packages of scripts/install-deps"
