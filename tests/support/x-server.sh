# Sourced by the tests that need a real window: starts an X server of the test's own (Xvfb picks
# a free display number and writes it to the descriptor given to it) and points DISPLAY at it.
# Needs $work (a scratch folder) and a fail function; sets xvfb_pid, which the caller's clean-up
# ends.
start_x_server() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}
