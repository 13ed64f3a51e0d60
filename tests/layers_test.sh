#!/usr/bin/env bash
# Holds src/ to its layers: every project include of a library's files names a library that
# the library may use (README, "Layers").
set -euo pipefail
src=${1:?usage: layers_test.sh SRC_DIR}
declare -A allowed=(
  [app]="app icontool desktop sheet tagger sli png platform"
  [icontool]="icontool desktop sheet tagger sli png platform"
  [cli]="cli sheet tagger sli png platform"
  [desktop]="desktop platform"
  [sheet]="sheet tagger sli png platform"
  [sli]="sli png platform"
  [tagger]="tagger png platform"
  [png]="png platform"
  [platform]="platform"
)
status=0
for library in "${!allowed[@]}"; do
  while IFS=: read -r file included; do
    target=${included%%/*}
    if [[ " ${allowed[$library]} " != *" $target "* ]]; then
      echo "$file includes $included: $library may not use $target" >&2
      status=1
    fi
  done < <(grep -rHoE '^#include "[a-z_]+/[^"]+"' "$src/$library" --include='*.h' --include='*.cpp' |
             sed -E 's/:#include "/:/; s/"$//')
done
# The tag rewriter reads chunks without the decoder.
if grep -rqE '^#include "png/' "$src/tagger" && grep -rhE '^#include "png/' "$src/tagger" | grep -vq '^#include "png/chunks/'; then
  echo "the tag rewriter uses more of the codec than its chunk walker" >&2
  status=1
fi
[ $status -eq 0 ] && echo "every include points down the layers"
exit $status
