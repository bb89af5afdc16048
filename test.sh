#!/usr/bin/env bash
# Installs what is missing, builds KUV and runs every test headless.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
cd "$top/build"
# The tests talk only to peers on this computer. Where it can (as root, on a
# kernel that allows it), the run gets a network of its own that holds only
# the loopback device, so that no test reaches any other address.
if [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
  exec unshare --net sh -c 'ip link set lo up && exec ctest --output-on-failure -j "$(nproc)" "$@"' ctest "$@"
fi
ctest --output-on-failure -j "$(nproc)" "$@"
