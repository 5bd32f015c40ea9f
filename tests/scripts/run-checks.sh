#!/bin/sh
# What ./scripts/run does before it installs, builds or starts anything (its --check mode): it
# refuses to start a window nobody can see, and says why. Runs without a build.
set -u
RUN=$(cd "$(dirname "$0")/../.." && pwd)/scripts/run
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SETTINGS="$WORK/mine.json"
echo '{}' >"$SETTINGS"
failures=0

# expect NAME STATUS TEXT -- COMMAND...: the command ends with STATUS and its standard error holds
# TEXT (empty TEXT: standard error is empty).
expect() {
    name=$1 status=$2 text=$3
    shift 4
    "$@" >"$WORK/out" 2>"$WORK/err"
    got=$?
    if [ "$got" -ne "$status" ]; then
        echo "FAIL $name: status $got, expected $status"; cat "$WORK/err"; failures=$((failures + 1)); return
    fi
    if [ -z "$text" ]; then
        if [ -s "$WORK/err" ]; then
            echo "FAIL $name: unexpected message"; cat "$WORK/err"; failures=$((failures + 1)); return
        fi
    elif ! grep -qF -- "$text" "$WORK/err"; then
        echo "FAIL $name: message lacks \"$text\""; cat "$WORK/err"; failures=$((failures + 1)); return
    fi
    echo "ok   $name"
}

EMPTY_BUILD="$WORK/build-empty"
READY_BUILD="$WORK/build-ready"
mkdir -p "$READY_BUILD/app"
echo '{}' >"$READY_BUILD/app/Carvontel_NFCe_Premise.json"
NO_DISPLAY="env -u DISPLAY -u WAYLAND_DISPLAY -u CARVONTEL_XVFB"
WITH_DISPLAY="env -u CARVONTEL_XVFB DISPLAY=:0"

expect "no settings file: says how to pass one" 2 "./scripts/run path/to/Carvontel_NFCe_Premise.json" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check
expect "no settings file, no display: the settings come first" 2 "no settings file" -- \
    $NO_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check
expect "settings file that does not exist" 2 "$WORK/none.json does not exist" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$WORK/none.json"
expect "no display: says how to run it" 3 "ssh -X" -- \
    $NO_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$SETTINGS"
expect "no display: names the virtual display option" 3 "./scripts/run --xvfb" -- \
    $NO_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$SETTINGS"
expect "no display, --xvfb asked for" 0 "" -- \
    $NO_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --xvfb --check "$SETTINGS"
expect "no display, CARVONTEL_XVFB=1" 0 "" -- \
    $NO_DISPLAY CARVONTEL_XVFB=1 BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$SETTINGS"
expect "X display and a settings file" 0 "" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$SETTINGS"
expect "Wayland display, settings next to the program" 0 "" -- \
    env -u DISPLAY -u CARVONTEL_XVFB WAYLAND_DISPLAY=wayland-0 BUILD_DIR="$READY_BUILD" "$RUN" --check
expect "unknown option" 2 "unknown option --window" -- \
    $WITH_DISPLAY BUILD_DIR="$READY_BUILD" "$RUN" --window

# A check neither builds nor copies anything.
if [ -e "$EMPTY_BUILD" ]; then
    echo "FAIL the checks created $EMPTY_BUILD"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
