#!/usr/bin/env bash
# Configures a scratch build with BUILD_TESTING=OFF on a PATH where neither
# Node.js nor Chromium can be found; the programs, the help and the
# installation are still there to build, and no test is.
#   configure-without-node.sh SOURCE SCRATCH CMAKE GENERATOR CXX
set -euo pipefail
source=$1 scratch=$2 cmake=$3 generator=$4 cxx=$5

rm -rf "$scratch"
mkdir -p "$scratch/path"
hidden=(node nodejs npm npx chromium chromium-browser)

# Each folder of PATH stands in as a folder of links to its programs, the hidden ones left out.
path=
i=0
IFS=: read -ra folders <<<"$PATH"
for folder in "${folders[@]}"; do
  [[ -d $folder ]] || continue
  shadow=$scratch/path/$((i++))
  mkdir -p "$shadow"
  for program in "$folder"/*; do
    name=${program##*/}
    for h in "${hidden[@]}"; do [[ $name == "$h" ]] && continue 2; done
    if [[ -x $program && ! -d $program ]]; then ln -s "$program" "$shadow/$name"; fi
  done
  path+=${path:+:}$shadow
done
export PATH=$path
for h in "${hidden[@]}"; do
  if command -v "$h" >/dev/null; then
    echo "$h is still on PATH: $(command -v "$h")" >&2
    exit 1
  fi
done

if ! "$cmake" -S "$source" -B "$scratch/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF \
  >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log" >&2
  exit 1
fi
# The build's targets, as its generator lists them.
case $generator in
  Ninja*) targets=$(cd "$scratch/build" && ninja -t targets all | sed -n 's/^\([^ :]*\): .*/\1/p') ;;
  *) targets=$("$cmake" --build "$scratch/build" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p') ;;
esac
for target in tollendar tollendar-make help_documents desktop_icons; do
  if ! grep -qx -- "$target" <<<"$targets"; then
    echo "no target $target without the tests" >&2
    exit 1
  fi
done
for absent in tests fuzz; do
  if [[ -e $scratch/build/$absent ]]; then
    echo "$absent/ was configured without the tests" >&2
    exit 1
  fi
done
rm -rf "$scratch"
