#!/usr/bin/env bash
# with_own_display.sh <width>x<height>x<depth> <dpi> <command> [<argument>...]
# with_own_display.sh none <command> [<argument>...]
#
# Runs a command on a display of its own and exits with the command's status.
#
# With a screen, that is a virtual X display (Xvfb) with one screen of that
# size, depth and dpi, ended with the command. Xvfb picks the display number
# itself (-displayfd): it takes a number by creating its lock file, so runs
# side by side never pick the same display, and nothing of one display (its
# clipboard, its windows) is seen by another run.
#
# With "none", the command gets no display at all. JUCE takes display :0 when
# DISPLAY is unset or empty, and :0 may be the display of another run;
# DISPLAY names a socket that is no socket instead, so no display ever opens.
#
# Either way, the caches that JUCE's GUI start-up and software OpenGL write
# (dconf's and Mesa's, under XDG_CACHE_HOME, otherwise ~/.cache) go into a
# temporary folder of the run's own, not into the user's home.
set -euo pipefail

usage() {
    echo "usage: $0 <width>x<height>x<depth> <dpi> <command> [<argument>...]" >&2
    echo "       $0 none <command> [<argument>...]" >&2
    exit 2
}

[ "$#" -ge 2 ] || usage
screen="$1"
shift
if [ "$screen" != none ]; then
    [ "$#" -ge 2 ] || usage
    dpi="$1"
    shift
fi

work="$(mktemp -d)"
xvfb_pid=""
end_display() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap end_display EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

display="/dev/null:0"
if [ "$screen" != none ]; then
    # Xvfb writes the display number to the FIFO once clients can connect;
    # it closes the FIFO without a number when it cannot start.
    mkfifo "$work/display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "$screen" -dpi "$dpi" 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    number=""
    read -r number <"$work/display" || true
    if [ -z "$number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    display=":$number"
fi

mkdir "$work/cache"
status=0
env -u WAYLAND_DISPLAY DISPLAY="$display" XDG_CACHE_HOME="$work/cache" "$@" || status=$?
exit "$status"
