#!/usr/bin/env bash
# Writes a few sample firmware image files into a folder:
#   scripts/make-samples.sh FOLDER [BUILD_FOLDER]
# kalvera-mkdat is taken from BUILD_FOLDER when given, otherwise built in the release build.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 FOLDER [BUILD_FOLDER]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
if [ $# -ge 2 ]; then
  mkdat="$2/tools/kalvera-mkdat"
else
  "$root/scripts/build.sh" release --target kalvera-mkdat >/dev/null
  mkdat="$root/build/release/tools/kalvera-mkdat"
fi
[ -x "$mkdat" ] || { echo "no kalvera-mkdat at $mkdat" >&2; exit 1; }
mkdir -p "$out"

# name                               options
samples=(
  "default-format0-v1.07.dat        --format 0 --major 1 --minor 7 --size 16384 --seed 1"
  "family06-format2-v2.10.dat       --format 2 --code 6 --major 2 --minor 10 --size 8192 --seed 2"
  "family40-format3-v1.02.03.dat    --format 3 --class 1 --code 1 --major 1 --minor 2 --build 3 --size 5000 --seed 3"
  "family48-format0-v3.05.dat       --format 0 --major 3 --minor 5 --size 4096 --seed 4"
)
for sample in "${samples[@]}"; do
  read -r name options <<<"$sample"
  # shellcheck disable=SC2086  # the options are words on purpose
  "$mkdat" $options "$out/$name"
  echo "$out/$name"
done
