#!/usr/bin/env bash
# Installs what is missing, builds and starts the KUV client.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting KUV under Xvfb (a virtual X display)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$top/build/app/kuv" "$@"
fi
exec "$top/build/app/kuv" "$@"
