#!/usr/bin/env bash
# Installs what is missing, builds, makes the embedded database the first
# time, and starts TivraManager on the embedded engine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
# Only what a start needs: the tests and benchmarks are the test command's.
bash "$root/scripts/build.sh" TivraManager tivra-createdb
build="${TIVRA_BUILD_DIR:-$root/build}"
# The embedded database lives in the data folder; made once, never overwritten.
db="$HOME/My Documents/Tivra/Documents/TivraManager.fdb"
# The program keeps the database it opened in its settings, and a restore
# names the restored file there: the database is named on the command line
# only the first time, when the settings name none, so the next start opens
# the one the program chose. Section and key names are matched without
# regard to case, as the program reads them.
settings="${XDG_CONFIG_HOME:-$HOME/.config}/vexo/TivraManager.ini"
saved=""
if [[ -f "$settings" ]]; then
  saved="$(awk '
    /^[ \t]*\[.*\][ \t]*$/ {
      name = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", name); server = (tolower(name) == "vexoserver"); next
    }
    server && index($0, "=") {
      key = substr($0, 1, index($0, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", key)
      if (tolower(key) != "dbpath") next
      value = substr($0, index($0, "=") + 1); gsub(/^[ \t]+|[ \t]+$/, "", value)
      # The program writes a name holding a comma between double quotes, and
      # a double quote or a backslash after a backslash, quoted or not.
      path = ""
      for (i = 1; i <= length(value); i++) {
        c = substr(value, i, 1)
        if (c == "\"") continue
        if (c == "\\" && i < length(value)) {
          i++; c = substr(value, i, 1)
          if (c == "t") c = "\t"; else if (c == "n") c = "\n"; else if (c == "r") c = "\r"
        }
        path = path c
      }
      print path; exit
    }' "$settings")"
fi
# The program makes the Tivra folder with its three subfolders only when the
# Tivra folder is missing: making the data folder here makes the others too.
if [[ ! -d "$HOME/My Documents/Tivra" ]]; then
  mkdir -p "$HOME/My Documents/Tivra/"{ImportData,Documents,ExportData}
fi
if [[ ( -z "$saved" || "$saved" == "$db" ) && ! -e "$db" ]]; then
  "$build/src/data/tivra-createdb" "$db"
fi
database=() shown=""
if [[ -z "$saved" ]]; then
  database=( "/db=$db" ) shown=" \"/db=$db\""
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
  echo "No display found: TivraManager is a desktop program."
  echo "Run it in a virtual display with:  xvfb-run -a $build/src/app/TivraManager /em=1$shown"
  echo "or set DISPLAY and run this command again."
  exit 0
fi
exec "$build/src/app/TivraManager" /em=1 "${database[@]}" "$@"
