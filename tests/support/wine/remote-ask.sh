# Sourced by the scripts that drive kalvera-update.exe under wine through its remote control.
# Needs $remote (kalvera-remote.exe) and $work (a scratch folder).

# The result of one command (kalvera-remote's exit status); its error text in $work/remote.err.
ask() { timeout -s KILL 150 wine "$remote" "$@" >/dev/null 2>"$work/remote.err"; }

# Waits up to S seconds until "ask ARGS" answers WANT; false, with what it answered last on
# standard error, when it never did.
await() {  # S WANT ARGS...
  local seconds=$1 want=$2 got=
  shift 2
  for _ in $(seq $((seconds * 4))); do
    got=0
    ask "$@" || got=$?
    [ "$got" = "$want" ] && return 0
    sleep 0.25
  done
  echo "     '$*' answers $got, not $want" >&2
  return 1
}
