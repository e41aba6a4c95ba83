# Shared by the test peers' scripts (sourced, not run).
# Every peer the test command starts is recorded as "PID START" in a file of
# its state folder, START being the kernel's start time of that process, so
# that a PID taken over by another program after a reboot or a crash is never
# mistaken for ours. Peers are stopped through these records only.

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

wait_port() {
  for _ in $(seq 1 100); do port_open "$1" && return 0; sleep 0.1; done
  echo "peer on port $1 did not start" >&2
  return 1
}

# Start time of a process (clock ticks since boot), empty when it is gone.
proc_start() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  # The command name in parentheses may hold blanks: count after it.
  stat="${stat##*) }"
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

record_pid() {
  local start
  start="$(proc_start "$2")" || return 1
  echo "$2 $start" > "$1"
}

# True while the process recorded in file $1 runs.
recorded_alive() {
  local pid start
  [[ -s "$1" ]] || return 1
  read -r pid start < "$1" || true
  [[ "$pid" =~ ^[0-9]+$ && -n "$start" ]] || return 1
  [[ "$(proc_start "$pid" 2>/dev/null)" == "$start" ]]
}

recorded_pid() { local pid _; read -r pid _ < "$1"; echo "$pid"; }

# Stops the process recorded in file $1 (if it still runs) and forgets it.
stop_recorded() {
  if recorded_alive "$1"; then
    local pid
    pid="$(recorded_pid "$1")"
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do recorded_alive "$1" || break; sleep 0.1; done
    if recorded_alive "$1"; then
      kill -KILL "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do recorded_alive "$1" || break; sleep 0.1; done
    fi
  fi
  rm -f "$1"
}

# The first set of ports, the given ones shifted together by 0, 1, 2 …, on
# which nothing listens yet: another program (or another state folder's
# peers) may hold the usual ones.
free_ports() {
  local shift port busy
  for shift in $(seq 0 99); do
    busy=0
    for port in "$@"; do
      if port_open $((port + shift)); then busy=1; break; fi
    done
    if (( ! busy )); then
      for port in "$@"; do printf '%s ' $((port + shift)); done
      echo
      return 0
    fi
  done
  echo "no free ports near $*" >&2
  return 1
}

# Replaces the export lines starting with prefix $2 in the env file $1 by
# the lines read from stdin, keeping the other peers' lines.
update_env() {
  local envf="$1"
  touch "$envf"
  { grep -v -e "^export $2" "$envf" || true; cat; } > "$envf.tmp"
  mv "$envf.tmp" "$envf"
}
