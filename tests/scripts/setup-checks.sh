#!/bin/sh
# What ./scripts/setup does with the policy-rc.d that keeps services from starting during its
# install: it is in place while apt-get installs, and gone afterwards however the install ends
# (done, failed, interrupted by Ctrl+C, the script killed), unless it was there before, in which
# case it is left as it was. apt-get, dpkg-query, sudo and systemctl are stand-ins here: nothing is
# installed, and the policy-rc.d is a file of this check's own.
set -u
SETUP=$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAKE="$WORK/bin"
mkdir -p "$FAKE"
POLICY="$WORK/policy-rc.d"
failures=0

# Every package reads as missing.
printf '#!/bin/sh\nexit 1\n' >"$FAKE/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$FAKE/sudo"
printf '#!/bin/sh\nexit 0\n' >"$FAKE/systemctl"
# FAKE_INSTALL says how the install ends: done, failed, interrupted (Ctrl+C reaches the script and
# apt-get alike) or terminated (the script alone is killed while apt-get runs). It first writes
# down what the policy answers to a service start.
cat >"$FAKE/apt-get" <<'FAKE_APT'
#!/bin/sh
[ "$1" = "install" ] || exit 0
if [ -x "$CARVONTEL_POLICY_RC_D" ]; then
    "$CARVONTEL_POLICY_RC_D" mariadb start
    echo "$?" >"$SEEN"
else
    echo "none" >"$SEEN"
fi
case "$FAKE_INSTALL" in
done) exit 0 ;;
failed) exit 100 ;;
interrupted) kill -s INT "$PPID"; kill -s INT $$ ;;
terminated) kill -s TERM "$PPID"; exit 0 ;;
esac
exit 0
FAKE_APT
chmod 755 "$FAKE"/*

# expect NAME HOW STATUS SEEN PRIOR: with the install ending as HOW and a policy-rc.d holding PRIOR
# beforehand (empty: none), the script ends with STATUS, apt-get saw the policy answer SEEN, and
# afterwards the policy-rc.d holds PRIOR again (none when empty).
expect() {
    name=$1 how=$2 status=$3 seen=$4 prior=$5
    rm -f "$POLICY" "$WORK/seen"
    if [ -n "$prior" ]; then
        printf '%s\n' "$prior" >"$POLICY"
        chmod 755 "$POLICY"
    fi
    PATH="$FAKE:$PATH" CARVONTEL_POLICY_RC_D="$POLICY" FAKE_INSTALL=$how SEEN="$WORK/seen" \
        sh "$SETUP" --tests >"$WORK/out" 2>&1
    got=$?
    if [ "$got" -ne "$status" ]; then
        echo "FAIL $name: status $got, expected $status"; cat "$WORK/out"; failures=$((failures + 1)); return
    fi
    if [ "$(cat "$WORK/seen" 2>/dev/null)" != "$seen" ]; then
        echo "FAIL $name: a service start during the install got \"$(cat "$WORK/seen" 2>/dev/null)\", expected \"$seen\""
        failures=$((failures + 1)); return
    fi
    if [ -z "$prior" ] && [ -e "$POLICY" ]; then
        echo "FAIL $name: the policy-rc.d was left behind"; failures=$((failures + 1)); return
    fi
    if [ -n "$prior" ] && [ "$(cat "$POLICY" 2>/dev/null)" != "$prior" ]; then
        echo "FAIL $name: the policy-rc.d that was there before was changed"; failures=$((failures + 1)); return
    fi
    echo "ok   $name"
}

expect "install done" done 0 101 ""
expect "install failed" failed 100 101 ""
expect "install interrupted by Ctrl+C" interrupted 130 101 ""
expect "script terminated during the install" terminated 143 101 ""
expect "a policy of the machine's own, install done" done 0 1 "#!/bin/sh
exit 1"
expect "a policy of the machine's own, install interrupted" interrupted 130 1 "#!/bin/sh
exit 1"

[ "$failures" -eq 0 ]
