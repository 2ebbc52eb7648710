#!/bin/sh
# Runs the start-up benchmark in a real X window: starts Xvfb on the display given, runs
# pelorand_startup_bench there (with any further arguments) and stops Xvfb again. The benchmark
# starts the demo forum (pelorand_fake_forum of the same build) as a process of its own, so that
# the memory it reports is the program's.
#   bench/startup_in_window.sh <build dir> <display number> [--stored-profile]
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 <build dir> <display number> [benchmark arguments]" >&2
    exit 2
fi
build=$1
display=$2
shift 2
bench="$build/bench/pelorand_startup_bench"
[ -x "$bench" ] || { echo "no $bench: build pelorand_startup_bench first" >&2; exit 1; }
if [ -e "/tmp/.X11-unix/X$display" ]; then
    echo "display :$display is in use" >&2
    exit 1
fi
Xvfb ":$display" -screen 0 1280x860x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
tries=0
until [ -e "/tmp/.X11-unix/X$display" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
env -u QT_QPA_PLATFORM DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$bench" "$@"
