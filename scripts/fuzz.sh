#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build/fuzz and runs each for SECONDS (default
# 180) on its corpus folder build/fuzz/corpus/<name>. A finding stops the script, its input saved
# in build/fuzz (crash-*, leak-*, timeout-*).
set -euo pipefail
seconds=${1:-180}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_TESTS=OFF >/dev/null
harnesses=(fuzz-firmware-file fuzz-ini-file fuzz-remote-wire)
cmake --build "$root/build/fuzz" --target "${harnesses[@]}"
for name in "${harnesses[@]}"; do
  corpus="$root/build/fuzz/corpus/$name"
  log="$root/build/fuzz/$name.log"
  mkdir -p "$corpus"
  if ! (cd "$root/build/fuzz" && "./fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
          "$corpus" >"$log" 2>&1); then
    tail -n 40 "$log" >&2
    echo "$name: a finding, its input is saved in build/fuzz" >&2
    exit 1
  fi
  echo "$name: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') inputs in $seconds s"
done
