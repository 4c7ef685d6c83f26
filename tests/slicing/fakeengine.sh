#!/bin/sh
# Stand-in for the slicing engine in driver tests: records its arguments and
# each run, writes the G-code it is given, prints the given output and ends
# with the given exit code (or a crash).
printf '%s\n' "$@" > "$FAKE_ENGINE_DIR/args"
echo run >> "$FAKE_ENGINE_DIR/runs"
# A long run that does nothing else: the file is taken, so the next run is
# quick again.
if [ -f "$FAKE_ENGINE_DIR/sleep" ]; then
    pause="$(cat "$FAKE_ENGINE_DIR/sleep")"
    rm -f "$FAKE_ENGINE_DIR/sleep"
    exec sleep "$pause"
fi
out=""
prev=""
for a in "$@"; do
    [ "$prev" = "-o" ] && out="$a"
    prev="$a"
done
[ -f "$FAKE_ENGINE_DIR/gcode" ] && cp "$FAKE_ENGINE_DIR/gcode" "$out"
[ -f "$FAKE_ENGINE_DIR/output1" ] && cat "$FAKE_ENGINE_DIR/output1"
if [ -f "$FAKE_ENGINE_DIR/output2" ]; then
    sleep 0.3
    cat "$FAKE_ENGINE_DIR/output2"
fi
[ -f "$FAKE_ENGINE_DIR/crash" ] && kill -SEGV $$
exit "$(cat "$FAKE_ENGINE_DIR/exit" 2>/dev/null || echo 0)"
