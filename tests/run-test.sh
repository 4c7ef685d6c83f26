#!/usr/bin/env bash
# Runs one test program with a throwaway HOME and XDG_RUNTIME_DIR, so no test
# touches the user's settings and parallel tests never share a settings or
# temporary folder.
set -u
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/vc-test.XXXXXX")
mkdir -m 0700 "$sandbox/home" "$sandbox/runtime" "$sandbox/tmp"
export HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/runtime" TMPDIR="$sandbox/tmp"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
"$@"
rc=$?
rm -rf "$sandbox"
exit $rc
