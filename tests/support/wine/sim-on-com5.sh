# Sourced by the scripts the serial rig runs (--host): the simulator on its own pty, linked where
# the rig's COM5 points. Needs $devsim (the simulator program), $work (a scratch folder) and
# KV_RIG_COM5 (set by the rig); keeps the simulator's process in $sim_pid.
sim_pid=

start_sim() {  # SECONDS simulator options...: the simulator gives up after SECONDS
  local seconds=$1 slave=
  shift
  "$devsim" "$@" --timeout "$seconds" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1200); do
    slave=$(head -n1 "$work/sim.out" 2>/dev/null || true)
    [ -n "$slave" ] && break
    sleep 0.05
  done
  ln -sfn "$slave" "$KV_RIG_COM5"
}

stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}
