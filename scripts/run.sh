#!/usr/bin/env bash
# Builds the project and starts Glimmerly. Arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR="$top/build" "$top/scripts/build.sh"
if [[ -x $top/build/glimmerly ]]; then
  exec "$top/build/glimmerly" "$@"
fi
# Until the window program is built, show what the command-line tool offers.
exec "$top/build/glimmerly-cli" --help
