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

# The settings file read as the program reads it: a file the program would ignore (not JSON) or stop
# at (JSON that is not an object) fails the check, with the file and, for JSON, the place and the
# reason; a run warns and starts the program all the same.
NOT_JSON="$WORK/not-json.json"
printf '{\n  "DatabaseHost": "sql01"\n  "DatabaseAlias": "X"\n}\n' >"$NOT_JSON"
NOT_OBJECT="$WORK/not-object.json"
echo '[{"DatabaseHost": "sql01"}]' >"$NOT_OBJECT"
EMPTY_SETTINGS_BUILD="$WORK/build-empty-settings"
mkdir -p "$EMPTY_SETTINGS_BUILD/app"
: >"$EMPTY_SETTINGS_BUILD/app/Carvontel_NFCe_Premise.json"
expect "settings file that is not JSON: the place and the reason" 4 \
    "run: settings file $NOT_JSON is not valid JSON: line 3, column 3: expected \",\" or \"}\" after the member's value, but found a double quote." -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$NOT_JSON"
expect "settings file that is not JSON: what the program would do" 4 "would ignore the whole file and start with every setting at its default" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$NOT_JSON"
NOT_JSON_ACCENT="$WORK/not-json-accent.json"
C_CEDILLA=$(printf '\303\247')
printf '{"DatabaseHost": "sql01" %s}\n' "$C_CEDILLA" >"$NOT_JSON_ACCENT"
expect "settings file that is not JSON: a character beyond ASCII named as it is" 4 \
    "line 1, column 26: expected \",\" or \"}\" after the member's value, but found \"$C_CEDILLA\"" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$NOT_JSON_ACCENT"
expect "settings file of JSON that is not an object" 4 "run: settings file $NOT_OBJECT holds JSON that is not an object (an array)." -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$NOT_OBJECT"
expect "empty settings file next to the program" 4 \
    "$EMPTY_SETTINGS_BUILD/app/Carvontel_NFCe_Premise.json is not valid JSON: line 1, column 1: the file holds no JSON value" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_SETTINGS_BUILD" "$RUN" --check
expect "settings file that is not JSON, no display: the settings come first" 4 "is not valid JSON" -- \
    $NO_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$NOT_JSON"

# A run proper, on a copy of the scripts whose setup, cmake and program are stand-ins.
FAKE_ROOT="$WORK/root"
FAKE_BUILD="$WORK/build-fake"
mkdir -p "$FAKE_ROOT/scripts" "$WORK/fake-bin" "$FAKE_BUILD/app"
cp "$(dirname "$RUN")/run" "$(dirname "$RUN")/check-settings" "$FAKE_ROOT/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$FAKE_ROOT/scripts/setup"
printf '#!/bin/sh\nexit 0\n' >"$WORK/fake-bin/cmake"
printf '#!/bin/sh\necho started\n' >"$FAKE_BUILD/app/Carvontel_NFCe_Premise_Util"
chmod 755 "$FAKE_ROOT/scripts/setup" "$WORK/fake-bin/cmake" "$FAKE_BUILD/app/Carvontel_NFCe_Premise_Util"
expect "a run with a settings file that is not JSON warns" 0 \
    "run: warning: settings file $NOT_JSON is not valid JSON: line 3, column 3" -- \
    $WITH_DISPLAY PATH="$WORK/fake-bin:$PATH" BUILD_DIR="$FAKE_BUILD" "$FAKE_ROOT/scripts/run" "$NOT_JSON"
if ! grep -qx started "$WORK/out" || ! cmp -s "$NOT_JSON" "$FAKE_BUILD/app/Carvontel_NFCe_Premise.json"; then
    echo "FAIL a run with a settings file that is not JSON: the program did not start with it"; failures=$((failures + 1))
else
    echo "ok   a run with a settings file that is not JSON starts the program with it"
fi

# A check neither builds nor copies anything.
if [ -e "$EMPTY_BUILD" ]; then
    echo "FAIL the checks created $EMPTY_BUILD"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
