#!/usr/bin/env bash
# The real program under a virtual X server, read over AT-SPI as a screen reader reads it, in a
# session bus of the test's own with the accessibility bus and registry started on demand:
# after a Find Files run of a fixture folder, the keyboard is in a list described by the summary,
# whose items are named with the result paths, the current row is selected and focused, and the
# strip is a status bar named with the summary.
# Usage: results_accessibility_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
here=$(dirname "$0")
source "$here/../support/x_session.sh"
python=/usr/bin/python3
if ! command -v dbus-run-session >/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ] ||
    [ ! -x /usr/libexec/at-spi2-registryd ] || ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "dbus, at-spi2-core or python3-pyatspi is not installed (tools/install-deps installs them): skipped"
    exit 77
fi
start_x_session

fixture=$(mktemp -d /tmp/halvory-a11y-XXXXXX)
trap 'rm -rf "$fixture"; end_x_session' EXIT
token="hv$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
touch "$fixture/one $token.txt" "$fixture/two $token.txt"

# A session bus of the test's own: the accessibility bus it starts ends with it.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- "$python" "$here/results_accessibility.py" "$program" "$fixture" "$token" \
    "$session_dir"
