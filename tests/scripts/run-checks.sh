#!/bin/sh
# What ./scripts/run does before it installs, builds or starts anything: its --check mode judges the
# settings file as the program will use it, and a run refuses to start a window nobody can see or
# to install a settings file the program would misread, and says why. Runs on a copy of the scripts
# whose setup and cmake are stand-ins, over the tools already built: the password tool (the
# program's own cipher) and the settings check, given as arguments.
set -u
SCRIPTS=$(cd "$(dirname "$0")/../.." && pwd)/scripts
PASSWORD_TOOL=${1:?usage: run-checks.sh PASSWORD-TOOL CHECK-TOOL}
CHECK_TOOL=${2:?usage: run-checks.sh PASSWORD-TOOL CHECK-TOOL}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The scripts as they stand, with a setup and a cmake that do nothing but say they were asked.
FAKE_ROOT="$WORK/root"
mkdir -p "$FAKE_ROOT/scripts" "$WORK/fake-bin"
cp "$SCRIPTS/run" "$FAKE_ROOT/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$FAKE_ROOT/scripts/setup"
printf '#!/bin/sh\necho "$@" >>"%s/cmake.log"\nexit 0\n' "$WORK" >"$WORK/fake-bin/cmake"
chmod 755 "$FAKE_ROOT/scripts/setup" "$WORK/fake-bin/cmake"
RUN="$FAKE_ROOT/scripts/run"
PATH="$WORK/fake-bin:$PATH"
export PATH
# tools DIR: a build folder DIR whose settings check and password tool are the ones built.
tools() {
    mkdir -p "$1/app"
    ln -sf "$CHECK_TOOL" "$1/app/Carvontel_NFCe_Premise_CheckSettings"
    ln -sf "$PASSWORD_TOOL" "$1/app/Carvontel_NFCe_Premise_Password"
}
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
        printf 'FAIL %s: %s\n' "$name" "status $got, expected $status"; cat "$WORK/err"; failures=$((failures + 1)); return
    fi
    if [ -z "$text" ]; then
        if [ -s "$WORK/err" ]; then
            printf 'FAIL %s: %s\n' "$name" "unexpected message"; cat "$WORK/err"; failures=$((failures + 1)); return
        fi
    else
        # As text, whatever it holds (a line break, a pattern's characters).
        case $(cat "$WORK/err") in
        *"$text"*) ;;
        *) printf 'FAIL %s: %s\n' "$name" "message lacks \"$text\""; cat "$WORK/err"; failures=$((failures + 1)); return ;;
        esac
    fi
    printf 'ok   %s\n' "$name"
}

EMPTY_BUILD="$WORK/build-empty"
READY_BUILD="$WORK/build-ready"
CHECK_BUILD="$WORK/build-check"
tools "$READY_BUILD"
tools "$CHECK_BUILD"
echo '{}' >"$READY_BUILD/app/Carvontel_NFCe_Premise.json"
NO_DISPLAY="env -u DISPLAY -u WAYLAND_DISPLAY -u CARVONTEL_XVFB"
WITH_DISPLAY="env -u CARVONTEL_XVFB DISPLAY=:0"

expect "no settings file: says how to pass one" 2 "./scripts/run path/to/Carvontel_NFCe_Premise.json" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check
expect "no settings file, no display: the settings come first" 2 "no settings file" -- \
    $NO_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check
expect "settings file that does not exist" 2 "$WORK/none.json does not exist" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_BUILD" "$RUN" --check "$WORK/none.json"
expect "a check needs no display" 0 "" -- \
    $NO_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$SETTINGS"
expect "X display and a settings file" 0 "" -- \
    $WITH_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$SETTINGS"
expect "Wayland display, settings next to the program" 0 "" -- \
    env -u DISPLAY -u CARVONTEL_XVFB WAYLAND_DISPLAY=wayland-0 BUILD_DIR="$READY_BUILD" "$RUN" --check
expect "unknown option" 2 "unknown option --window" -- \
    $WITH_DISPLAY BUILD_DIR="$READY_BUILD" "$RUN" --window
expect "--check and --try-connection together" 2 "one at a time" -- \
    $WITH_DISPLAY BUILD_DIR="$READY_BUILD" "$RUN" --check --try-connection

# The settings file read as the program reads it: a file the program would ignore (not JSON) or stop
# at (JSON that is not an object) fails the check, with the file and, for JSON, the place and the
# reason; a run warns and starts the program all the same.
NOT_JSON="$WORK/not-json.json"
printf '{\n  "DatabaseHost": "sql01"\n  "DatabaseAlias": "X"\n}\n' >"$NOT_JSON"
NOT_OBJECT="$WORK/not-object.json"
echo '[{"DatabaseHost": "sql01"}]' >"$NOT_OBJECT"
EMPTY_SETTINGS_BUILD="$WORK/build-empty-settings"
tools "$EMPTY_SETTINGS_BUILD"
: >"$EMPTY_SETTINGS_BUILD/app/Carvontel_NFCe_Premise.json"
expect "settings file that is not JSON: the place and the reason" 4 \
    "run: settings file $NOT_JSON is not valid JSON: line 3, column 3: expected \",\" or \"}\" after the member's value, but found a double quote." -- \
    $WITH_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$NOT_JSON"
expect "settings file that is not JSON: what the program would do" 4 "would ignore the whole file and start with every setting at its default" -- \
    $WITH_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$NOT_JSON"
NOT_JSON_ACCENT="$WORK/not-json-accent.json"
C_CEDILLA=$(printf '\303\247')
printf '{"DatabaseHost": "sql01" %s}\n' "$C_CEDILLA" >"$NOT_JSON_ACCENT"
expect "settings file that is not JSON: a character beyond ASCII named as it is" 4 \
    "line 1, column 26: expected \",\" or \"}\" after the member's value, but found \"$C_CEDILLA\"" -- \
    $WITH_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$NOT_JSON_ACCENT"
expect "settings file of JSON that is not an object" 4 "run: settings file $NOT_OBJECT holds JSON that is not an object (an array)." -- \
    $WITH_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$NOT_OBJECT"
expect "empty settings file next to the program" 4 \
    "$EMPTY_SETTINGS_BUILD/app/Carvontel_NFCe_Premise.json is not valid JSON: line 1, column 1: the file holds no JSON value" -- \
    $WITH_DISPLAY BUILD_DIR="$EMPTY_SETTINGS_BUILD" "$RUN" --check
expect "settings file that is not JSON, no display" 4 "is not valid JSON" -- \
    $NO_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$NOT_JSON"

# The members as the program will use them, without a display. Each file with the status of its
# check and what the message names; the password tool (the program's own cipher) lies in the build.
CIPHER_BUILD="$CHECK_BUILD"
GOOD_PASSWORD=$(printf 'Carvontel#2026\n' | "$PASSWORD_TOOL")
# "senha123" in Base64, never enciphered: it deciphers into control characters.
CONTROL_PASSWORD=c2VuaGExMjM=
member_case() { # NAME STATUS TEXT JSON
    printf '%s\n' "$4" >"$WORK/member.json"
    expect "$1" "$2" "$3" -- $NO_DISPLAY BUILD_DIR="$CIPHER_BUILD" "$RUN" --check "$WORK/member.json"
}
member_case "a misspelt member: the nearest name" 4 \
    "run: settings file $WORK/member.json: \"DatabaseHots\" (line 1) is not a member the program reads: did you mean \"DatabaseHost\"?" \
    '{"DatabaseHots": "sql01,1433"}'
member_case "a member in other capitals" 4 "did you mean \"DatabaseAlias\"?" '{"databasealias": "PDV"}'
member_case "a member far from every name: a warning" 0 \
    "run: warning: settings file $WORK/member.json: \"Comentario\" (line 1) is not a member the program reads" \
    '{"Comentario": "loja 1"}'
member_case "the port in DatabasePort: where it goes" 4 \
    "DatabasePort (1435) is read but not used: the program connects to port 1433 of \"sql01\"; the port goes in DatabaseHost, as \"sql01,1435\"" \
    '{"DatabaseHost": "sql01", "DatabasePort": 1435}'
member_case "DatabasePort the same as the port in DatabaseHost: a warning" 0 \
    "run: warning: settings file $WORK/member.json: DatabasePort (1435) is read but not used" \
    '{"DatabaseHost": "sql01,1435", "DatabasePort": 1435}'
member_case "a port after a colon" 4 "write \"sql01,1435\"" '{"DatabaseHost": "sql01:1435"}'
member_case "a password never enciphered" 4 \
    "DatabasePassword (line 1) is not an enciphered password (not Base64)" \
    '{"DatabasePassword": "Carvontel#2026"}'
if grep -qF 'Carvontel#2026' "$WORK/err"; then
    echo "FAIL the check repeated a password on the screen"; failures=$((failures + 1))
fi
member_case "a password never enciphered: what to run" 4 "./scripts/encipher-password" \
    '{"ProxyPassword": "segredo"}'
member_case "a password that deciphers into control characters" 4 \
    "DatabasePassword (line 1) deciphers into control characters" \
    "{\"DatabasePassword\": \"$CONTROL_PASSWORD\"}"
member_case "an enciphered password" 0 "" "{\"DatabasePassword\": \"$GOOD_PASSWORD\"}"
member_case "a member given twice: the value the program takes" 4 \
    "DatabaseAlias is given 2 times (lines 1, 1): the program takes the last one, \"PDV2\"" \
    '{"DatabaseAlias": "PDV1", "DatabaseAlias": "PDV2"}'
member_case "a member given twice, the last one empty: the default" 4 \
    "the program takes the last one, its default, \"CARVONTEL_PRATO\"" \
    '{"DatabaseAlias": "PDV1", "DatabaseAlias": ""}'
member_case "a member given twice with one value: a warning" 0 "run: warning: settings file $WORK/member.json: DatabaseAlias is given 2 times" \
    '{"DatabaseAlias": "PDV1", "DatabaseAlias": "PDV1"}'
member_case "a port that is no number" 4 "ProxyPort must be a whole number, not \"8080x\": the program reads it as 0" \
    '{"ProxyPort": "8080x"}'
member_case "the sample as it stands: the built-in password is a warning" 0 "holds the built-in \"QUARTOVELAMIN\"" \
    "$(cat "$SCRIPTS/../docs/Carvontel_NFCe_Premise.json")"

# A run proper, whose program is a stand-in.
FAKE_BUILD="$WORK/build-fake"
tools "$FAKE_BUILD"
printf '#!/bin/sh\necho started\n' >"$FAKE_BUILD/app/Carvontel_NFCe_Premise_Util"
printf '#!/bin/sh\necho tried "$@"\n' >"$FAKE_BUILD/app/Carvontel_NFCe_Premise_TryConnection"
chmod 755 "$FAKE_BUILD/app/Carvontel_NFCe_Premise_Util" "$FAKE_BUILD/app/Carvontel_NFCe_Premise_TryConnection"
FAKE_RUN="$RUN"
INSTALLED="$FAKE_BUILD/app/Carvontel_NFCe_Premise.json"
WORKING="$WORK/working.json"
printf '{"DatabaseHost": "sql01,1433", "DatabasePassword": "%s"}\n' "$GOOD_PASSWORD" >"$WORKING"

: >"$WORK/cmake.log"
expect "no display: says how to run it" 3 "ssh -X" -- \
    $NO_DISPLAY BUILD_DIR="$FAKE_BUILD" "$FAKE_RUN" "$WORKING"
expect "no display: names the virtual display option" 3 "./scripts/run --xvfb" -- \
    $NO_DISPLAY BUILD_DIR="$FAKE_BUILD" "$FAKE_RUN" "$WORKING"
if [ -e "$INSTALLED" ]; then
    echo "FAIL a run without a display installed the settings file"; failures=$((failures + 1))
fi
if [ -s "$WORK/cmake.log" ]; then
    echo "FAIL a run without a display built before saying so:"; cat "$WORK/cmake.log"; failures=$((failures + 1))
else
    echo "ok   a run without a display says so before it builds anything"
fi

expect "a run with a working settings file" 0 "" -- \
    $WITH_DISPLAY BUILD_DIR="$FAKE_BUILD" "$FAKE_RUN" "$WORKING"
if ! grep -qx started "$WORK/out" || ! cmp -s "$WORKING" "$INSTALLED"; then
    echo "FAIL a run with a working settings file: the program did not start with it"; failures=$((failures + 1))
else
    echo "ok   a run with a working settings file installs it and starts the program"
fi

# A broken file given to a run is not installed: the working one stays, and the program does not start.
for broken in "$NOT_JSON" "$NOT_OBJECT" "$WORK/misspelt.json" "$WORK/plain-password.json"; do
    printf '{"DatabaseHots": "sql02"}\n' >"$WORK/misspelt.json"
    printf '{"DatabasePassword": "Carvontel#2026"}\n' >"$WORK/plain-password.json"
    expect "a run with the broken $(basename "$broken") stops" 4 "run: $broken was not installed and the program was not started." -- \
        $WITH_DISPLAY BUILD_DIR="$FAKE_BUILD" "$FAKE_RUN" "$broken"
    if grep -q started "$WORK/out" || ! cmp -s "$WORKING" "$INSTALLED"; then
        echo "FAIL a run with the broken $(basename "$broken"): the installed settings changed or the program started"
        failures=$((failures + 1))
    fi
done
expect "after a refused file the next bare run starts on the working one" 0 "" -- \
    $WITH_DISPLAY BUILD_DIR="$FAKE_BUILD" "$FAKE_RUN"
grep -qx started "$WORK/out" || { echo "FAIL the bare run did not start"; failures=$((failures + 1)); }

# A file placed by hand is read as the program reads it: a warning, and the program starts.
cp "$NOT_JSON" "$INSTALLED"
expect "a run with a broken settings file placed by hand warns" 0 \
    "run: warning: settings file $INSTALLED is not valid JSON: line 3, column 3" -- \
    $WITH_DISPLAY BUILD_DIR="$FAKE_BUILD" "$FAKE_RUN"
grep -qx started "$WORK/out" || { echo "FAIL a run with a broken file placed by hand did not start"; failures=$((failures + 1)); }

# The connection try: the settings checked, the tool run on the file given, no display needed.
expect "--try-connection without a display" 0 "" -- \
    $NO_DISPLAY BUILD_DIR="$FAKE_BUILD" "$FAKE_RUN" --try-connection "$WORKING"
grep -qx "tried $WORKING" "$WORK/out" || { echo "FAIL --try-connection did not try the file given"; cat "$WORK/out"; failures=$((failures + 1)); }
expect "--try-connection on a broken file" 4 "did you mean \"DatabaseHost\"?" -- \
    $NO_DISPLAY BUILD_DIR="$FAKE_BUILD" "$FAKE_RUN" --try-connection "$WORK/misspelt.json"
if grep -q tried "$WORK/out"; then
    echo "FAIL --try-connection tried a broken file"; failures=$((failures + 1))
fi

# ./scripts/encipher-password keeps its build out of sight: standard error is empty and standard
# output holds the enciphered text alone; a failed build is shown, and nothing is enciphered.
ENCIPHER_ROOT="$WORK/encipher-root"
ENCIPHER_BUILD="$WORK/build-encipher"
mkdir -p "$ENCIPHER_ROOT/scripts" "$ENCIPHER_BUILD/app" "$WORK/noisy-bin"
cp "$SCRIPTS/encipher-password" "$ENCIPHER_ROOT/scripts/"
: >"$ENCIPHER_BUILD/build.ninja"
ln -s "$PASSWORD_TOOL" "$ENCIPHER_BUILD/app/Carvontel_NFCe_Premise_Password"
printf '#!/bin/sh\necho "[1/1] Linking CXX executable"\necho "ninja: warning" >&2\nexit ${NOISY_STATUS:-0}\n' >"$WORK/noisy-bin/cmake"
chmod 755 "$WORK/noisy-bin/cmake"
printf 'Carvontel#2026\n' | env PATH="$WORK/noisy-bin:$PATH" BUILD_DIR="$ENCIPHER_BUILD" \
    "$ENCIPHER_ROOT/scripts/encipher-password" >"$WORK/out" 2>"$WORK/err"
if [ $? -ne 0 ] || [ -s "$WORK/err" ] || [ "$(cat "$WORK/out")" != "$GOOD_PASSWORD" ]; then
    echo "FAIL encipher-password: its build showed, or its output is not the enciphered text alone"
    cat "$WORK/out" "$WORK/err"; failures=$((failures + 1))
else
    echo "ok   encipher-password keeps its build out of sight"
fi
printf 'Carvontel#2026\n' | env PATH="$WORK/noisy-bin:$PATH" NOISY_STATUS=1 BUILD_DIR="$ENCIPHER_BUILD" \
    "$ENCIPHER_ROOT/scripts/encipher-password" >"$WORK/out" 2>"$WORK/err"
if [ $? -eq 0 ] || [ -s "$WORK/out" ] || ! grep -q "Linking CXX executable" "$WORK/err" || ! grep -q "nothing enciphered" "$WORK/err"; then
    echo "FAIL encipher-password: a failed build was not shown"; cat "$WORK/out" "$WORK/err"; failures=$((failures + 1))
else
    echo "ok   encipher-password shows a failed build"
fi

# A check builds the settings check alone and copies nothing; without a settings file it builds
# nothing at all.
if [ -e "$EMPTY_BUILD" ] || [ -e "$CHECK_BUILD/app/Carvontel_NFCe_Premise.json" ]; then
    echo "FAIL a check created $EMPTY_BUILD or copied the settings file"; failures=$((failures + 1))
fi
: >"$WORK/cmake.log"
expect "a check builds" 0 "" -- $NO_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$SETTINGS"
if [ "$(grep -c -- --target "$WORK/cmake.log")" -ne 1 ] || ! grep -q -- "--target Carvontel_NFCe_Premise_CheckSettings\$" "$WORK/cmake.log"; then
    echo "FAIL --check built more than the settings check:"; cat "$WORK/cmake.log"; failures=$((failures + 1))
else
    echo "ok   --check builds the settings check alone"
fi

# Any path: the settings file's path is said as it is, whatever characters it holds.
for folder in 'a|b' 'a&b' 'a\b' "a
b" 'a/b' "a'b"; do
    mkdir -p "$WORK/paths/$folder"
    ODD="$WORK/paths/$folder/Carvontel_NFCe_Premise.json"
    printf '{"Comentario": "loja 1"}\n' >"$ODD"
    expect "a warning on a file in \"$folder\"" 0 "run: warning: settings file $ODD: \"Comentario\" (line 1)" -- \
        $NO_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$ODD"
    printf '{"DatabaseHots": "sql01"}\n' >"$ODD"
    expect "an error on a file in \"$folder\"" 4 "run: settings file $ODD: \"DatabaseHots\" (line 1) is not a member" -- \
        $NO_DISPLAY BUILD_DIR="$CHECK_BUILD" "$RUN" --check "$ODD"
done

[ "$failures" -eq 0 ]
