# Sourced by the scripts that drive wine's windows on an X display with xdotool. NAME is a
# pattern for the window's name, as xdotool search takes it ("^Ошибка$" for one caption).

# The first shown window whose name matches NAME; nothing when there is none.
shown_window() {  # NAME
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true
}

# Waits up to S seconds for a shown window whose name matches NAME and prints its id; false
# when none came. Wine names a window's X window before it maps it: only a shown one counts.
await_window() {  # S NAME
  local id=
  for _ in $(seq $(($1 * 4))); do
    id=$(shown_window "$2")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  return 1
}

# Waits up to S seconds for a shown box whose name matches NAME and dismisses it with Enter;
# false when none came or it stayed. A key can be lost while the box is still taking the focus,
# so it goes to the box again every two seconds until the box is gone, for 30 s at most: a
# program slow to take it gets the time. The focus on a box already gone fails, and then no
# key follows.
dismiss_box() {  # S NAME
  local id=
  id=$(await_window "$1" "$2") || return 1
  for _ in $(seq 15); do
    timeout 5 xdotool windowfocus --sync "$id" key Return 2>/dev/null
    for _ in $(seq 8); do
      [ -n "$(shown_window "$2")" ] || return 0
      sleep 0.25
    done
  done
  echo "     the box \"$2\" did not close; shown windows:" \
    "$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|')" >&2
  return 1
}
