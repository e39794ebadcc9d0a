#!/usr/bin/env bash
# The program with few descriptors allowed: where the hard limit is below what Qt, GLib and the
# walk need, it says so and does not start (GLib would end it midway); where only the soft limit
# is, it raises it and starts. No display: the offscreen platform.
# Usage: few_descriptors_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d /tmp/halvory-few-descriptors-XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work

status=0
(ulimit -n 12 && exec "$program") >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "Halvory needs at least 16" "$work/err"; then
    echo "with 12 descriptors: exit code $status, stderr:"; cat "$work/err"; exit 1
fi

# Soft 12 under a hard 100: raised to what it needs.
(ulimit -Sn 12 && ulimit -Hn 100 && exec "$program") >"$work/out" 2>"$work/err" &
pid=$!
raised=""
for _ in $(seq 100); do
    if grep -qE '^Max open files +16 +100 ' "/proc/$pid/limits" 2>/dev/null; then
        raised=1
        break
    fi
    sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ -z "$raised" ]; then
    echo "the soft limit was not raised:"; cat "/proc/$pid/limits" 2>/dev/null; cat "$work/err"
    exit 1
fi
echo "refused at 12 with a word; soft 12 under hard 100 raised to 16"
