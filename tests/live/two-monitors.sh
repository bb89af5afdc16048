#!/bin/sh
# Runs a command on an X server of its own whose one screen is two monitors
# side by side (1024 x 768 at the left, 1280 x 720 at the right), as a
# desktop with two monitors shows to its programs.
# Usage: two-monitors.sh <xvfb-run> <xrandr> command [args...]
set -e
xvfb_run=$1
xrandr=$2
shift 2
exec "$xvfb_run" -a -s "-screen 0 2304x768x24 -noreset" sh -c '
  xrandr=$1; shift
  "$xrandr" --setmonitor LEFT 1024/270x768/200+0+0 screen
  "$xrandr" --setmonitor RIGHT 1280/340x720/190+1024+0 none
  exec "$@"' sh "$xrandr" "$@"
