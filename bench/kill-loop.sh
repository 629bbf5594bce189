#!/bin/bash
# Kills tollendar-make at random moments of a batch and counts what is left:
# temporaries under their hidden name, and outputs that are not whole.
#   bench/kill-loop.sh TOOL PICTURE [KILLS] [BUTTONS]
set -euo pipefail
tool=$(realpath "$1")
picture=$(realpath "$2")
kills=${3:-600}
buttons=${4:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$picture" pic.jpg
mkdir out
for i in $(seq 1 "$buttons"); do
  printf 'Shop %s\r\n1\r\n1\r\n1\r\n123\r\nhttps://a/\r\nhttps://b/\r\nt\r\nv\r\nhttps://i/\r\nPOST\r\nLINK\r\npic.jpg\r\n' "$i" > "b$i.tnd"
  printf 'b%s.tnd\tout/b%s.swf\n' "$i" "$i" >> list
done
# How long a whole batch takes, so that the kills fall inside it.
start=$(date +%s%N)
"$tool" --batch list --javascript --html > /dev/null
span=$(( ($(date +%s%N) - start) / 1000 ))
for _ in $(seq 1 "$kills"); do
  "$tool" --batch list --javascript --html > /dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v span="$span" -v r="$RANDOM" 'BEGIN { printf "%.6f", span * r / 32768 / 1e6 }')"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
left=$(find out -name '.tollendar-*' | wc -l)
cut=0
for swf in out/*.swf; do
  # The header's length (bytes 4 to 7, little-endian) against the file's.
  declared=$(od -An -t u4 -j 4 -N 4 "$swf" | tr -d ' ')
  [ "$(head -c 3 "$swf")" = FWS ] || [ "$(head -c 3 "$swf")" = CWS ] || { cut=$((cut + 1)); continue; }
  [ "$(head -c 3 "$swf")" = CWS ] || [ "$declared" = "$(stat -c %s "$swf")" ] || cut=$((cut + 1))
done
for html in out/*.html; do
  tail -c 8 "$html" | grep -q '</form>' || cut=$((cut + 1))
done
echo "batch of $buttons buttons: ${span} us; $kills kills: $left temporaries left, $cut outputs not whole"
