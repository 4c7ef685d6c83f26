#!/usr/bin/env bash
# Slicing engine benchmark: generates a 200,000-facet 60 mm sphere and 1,000,000-facet
# models, slices them at 0.1 mm layers with 20 % infill and prints a table. Two more rows
# take the raft and thin-wall paths: the sphere on the profile's default raft, and a tube
# whose 0.3 mm wall is narrower than the 0.4 mm line on every layer. Plates of many small
# separate parts (1 mm cubes 2 mm apart centre to centre: 8 layers, each part its own outer
# wall) show how the cost grows with the number of parts; each of these rows fails unless
# every part has its outer wall on the first layer, so that they never time an empty plate.
# Two rows print support everywhere: under a sphere standing on a stem and under a 1M-facet
# torus standing on its rim.
# Targets on the 16-core reference machine: under 3 s for 200k facets, under 10 s for 1M,
# under 1 s for 10,000 parts and under 10 s for 100,000.
# Usage: bench/bench_vellumslice.sh [optimised build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVC_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target Vellumslice vellumslice_model -j"$(nproc)" >/dev/null
bin=$build/bin
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumslice-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What the application sends for a default 0.1 mm profile at 20 % infill.
settings=(
  -s nozzleSize=400 -s layerThickness=100 -s initialLayerThickness=300
  -s filamentDiameter=1750 -s filamentFlow=100 -s extrusionWidth=400 -s insetCount=2
  -s downSkinCount=6 -s upSkinCount=6 -s infillOverlap=15 -s perimeterBeforeInfill=0
  -s initialLayerSpeed=20 -s printSpeed=50 -s infillSpeed=50 -s skinSpeed=50
  -s inset0Speed=50 -s insetXSpeed=50 -s moveSpeed=150 -s fanFullOnLayerNr=2
  -s fanSpeedMin=100 -s fanSpeedMax=100 -s retractionAmount=4500 -s retractionSpeed=45
  -s retractionMinimalDistance=1500 -s retractionAmountExtruderSwitch=14500
  -s retractionZHop=0 -s enableCombing=1 -s objectSink=0 -s minimalLayerTime=5
  -s minimalFeedrate=10 -s machineCenterX=102000 -s machineCenterY=102000
  -s "startCode=M104 T0 S210
M109 T0 S210
T0
G28
" -s "endCode=M104 S0
G28 X0
M84
"
  -s sparseInfillLineDistance=2000 -s skirtDistance=3000 -s skirtLineCount=1
  -s skirtMinLength=150000
)

printf '%-22s %10s %7s %9s %8s %10s  %s\n' model facets layers seconds "peak MB" "G-code MB" check
# What the application adds for platform adhesion "Raft" with the default profile values.
raft=(
  -s skirtDistance=0 -s skirtLineCount=0 -s raftMargin=5000 -s raftLineSpacing=1000
  -s raftBaseThickness=300 -s raftBaseLinewidth=700 -s raftInterfaceThickness=200
  -s raftInterfaceLinewidth=200 -s raftInterfaceLineSpacing=400 -s raftAirGapLayer0=220
  -s raftAirGap=0 -s raftBaseSpeed=20 -s raftFanSpeed=0 -s raftSurfaceThickness=270
  -s raftSurfaceLinewidth=400 -s raftSurfaceLineSpacing=400 -s raftSurfaceLayers=2
  -s raftSurfaceSpeed=20
)
# What the application adds for support "Everywhere" with the default profile values.
support=(
  -s supportAngle=60 -s supportEverywhere=1 -s supportLineDistance=533 -s supportXYDistance=700
  -s supportZDistance=150 -s supportExtruder=-1 -s supportType=1
)

# Parts whose outer wall is printed on the first layer, each part found by the cell of the
# grid (as vellumslice_model lays it out, around the machine centre) that the wall lies in.
parts_with_walls() {
  local gcode=$1 parts=$2 pitch=$3
  awk -v parts="$parts" -v pitch="$pitch" -v cx=102 -v cy=102 '
    BEGIN { side = int(sqrt(parts)); if (side * side < parts) side++; origin = -pitch * (side - 1) / 2 }
    /^;LAYER:/ { layer = substr($0, 8) + 0; if (layer > 0) exit; next }
    /^;TYPE:/ { type = substr($0, 7); next }
    layer == 0 && type == "WALL-OUTER" && /^G1 / && / E/ {
      x = ""; y = ""
      for (i = 2; i <= NF; i++) {
        if ($i ~ /^X/) x = substr($i, 2) + 0
        if ($i ~ /^Y/) y = substr($i, 2) + 0
      }
      if (x == "" || y == "") next
      col = (x - cx - origin) / pitch; row = (y - cy - origin) / pitch
      c = int(col + 0.5); r = int(row + 0.5)
      # Within the 1 mm part around the cell centre, not between parts.
      if ((col - c) ^ 2 > 0.09 || (row - r) ^ 2 > 0.09) next
      n = r * side + c
      if (n >= 0 && n < parts && !(n in seen)) { seen[n] = 1; count++ }
    }
    END { print count + 0 }' "$gcode"
}

run() {
  local name=$1 shape=$2 facets=$3 dimension=$4
  shift 4
  local tri=$work/$name.tri out=$work/$name.gcode
  local made
  made=$("$bin/vellumslice_model" "$shape" "$facets" "$dimension" "$tri")
  local t0 t1 log
  t0=$(date +%s.%N)
  log=$("$bin/Vellumslice" -v -p "${settings[@]}" "$@" -o "$out" -b "$tri" '#' -s autoCenter=0)
  t1=$(date +%s.%N)
  local layers peak size check=-
  layers=$(sed -n 's/^Layer count: //p' <<<"$log")
  peak=$(sed -n 's/^Peak memory: \([0-9]*\) MB/\1/p' <<<"$log")
  size=$(( $(stat -c %s "$out") / 1048576 ))
  if [ "$shape" = cubes ]; then
    local walls
    walls=$(parts_with_walls "$out" "$facets" "$dimension")
    check="$walls/$facets parts walled on layer 0"
  fi
  printf '%-22s %10s %7s %9.2f %8s %10s  %s\n' "$name" "$made" "$layers" \
    "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$peak" "$size" "$check"
  if [ "$shape" = cubes ] && [ "$walls" != "$facets" ]; then
    echo "$name: only $walls of $facets parts have an outer wall on the first layer" >&2
    failed=1
  fi
}
failed=0
run "sphere 60 mm" sphere 200000 60
run "sphere 100 mm" sphere 1000000 100
run "torus 120 mm" torus 1000000 120
run "sphere 60 mm, raft" sphere 200000 60 "${raft[@]}"
run "tube 60 mm, 0.3 wall" tube 1000000 60
run "2,500 parts" cubes 2500 2
run "10,000 parts" cubes 10000 2
run "100,000 parts" cubes 100000 2
run "stem sphere, support" stemsphere 200000 60 "${support[@]}"
run "wheel 120 mm, support" wheel 1000000 120 "${support[@]}"
exit "$failed"
