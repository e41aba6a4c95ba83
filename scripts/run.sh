#!/usr/bin/env bash
# Installs what is missing, builds, makes the embedded database the first
# time, and starts TivraManager on the embedded engine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
build="${TIVRA_BUILD_DIR:-$root/build}"
# The embedded database lives in the data folder; made once, never overwritten.
db="$HOME/My Documents/Tivra/Documents/TivraManager.fdb"
# The program makes the Tivra folder with its three subfolders only when the
# Tivra folder is missing: making the data folder here makes the others too.
if [[ ! -d "$HOME/My Documents/Tivra" ]]; then
  mkdir -p "$HOME/My Documents/Tivra/"{ImportData,Documents,ExportData}
fi
if [[ ! -e "$db" ]]; then
  "$build/src/data/tivra-createdb" "$db"
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
  echo "No display found: TivraManager is a desktop program."
  echo "Run it in a virtual display with:  xvfb-run -a $build/src/app/TivraManager /em=1 \"/db=$db\""
  echo "or set DISPLAY and run this command again."
  exit 0
fi
exec "$build/src/app/TivraManager" /em=1 "/db=$db" "$@"
