# Sourced by the end-to-end tests that run a program which wants a terminal: a tmux session of
# its own, on a private server, ended with the test (harness.sh's clean-up).
#   term_start WIDTH HEIGHT command...   # runs the command in a fresh terminal; "exit status N" follows it
#   term_wait TEXT SECONDS               # until the screen shows TEXT (fixed string)
#   term_screen [-e]                     # the screen as text; with -e, with its colours
#   term_title                           # the pane's title, as the program set it
#   term_keys KEY...                     # keys as tmux names them (Down, Enter, y, ...)
#   term_ended [SECONDS]                 # until the command has ended (default 10 s); sets TERM_STATUS
#   term_quit KEY...                     # the keys a reader ends the program with, then term_ended
#   term_stop                            # ends the terminal
# Each terminal has a server of its own: a server being ended cannot take the next one with it,
# and runs never wait on one another. A program still running when its terminal is stopped is
# sent SIGTERM and waited for before the terminal goes: a hang-up while it exits (the leak
# checker's tracer at work) can leave it and the tracer spinning for good.

source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

term() { tmux -L "${_term_socket:?no terminal was started}" -f /dev/null "$@"; }

term_start() {
  command -v tmux >/dev/null || skip "tmux is not installed"
  _harness_begun
  local width=$1 height=$2
  shift 2
  term_stop
  [ -n "${_term_count:-}" ] || at_end term_stop
  _term_count=$((${_term_count:-0} + 1))
  _term_socket="terminal-$$-$_term_count"
  _term_status="$WORK/.terminal-$_term_count.status"
  term new-session -d -s t -x "$width" -y "$height" \
    "$(printf '%q ' "$@"); s=\$?; echo \"exit status \$s\"; echo \$s >$(printf '%q' "$_term_status"); sleep 600"
  term set-option -t t remain-on-exit on >/dev/null
}
term_screen() { term capture-pane -p -t t "$@"; }
term_title() { term display-message -p -t t '#{pane_title}'; }
term_keys() { term send-keys -t t "$@"; }
term_wait() {
  local text=$1 i
  for i in $(seq $(($2 * 20))); do
    term_screen | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}

term_ended() {
  local i
  TERM_STATUS=running
  for ((i = 0; i < ${1:-10} * 20; i++)); do
    [ -s "$_term_status" ] && { TERM_STATUS=$(cat "$_term_status"); return 0; }
    sleep 0.05
  done
  return 1
}

term_quit() {
  term_keys "$@"
  term_ended || { fail "the terminal's program did not end after $*: $(term_screen)"; return 1; }
}

# Every process below $1, one a line, as "PID START" (harness.sh's start time).
_below() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child $(_start_time_of "$child" || true)"
    _below "$child"
  done
}

# Ends what runs in the pane, all of it at once, each as end_process ends a process: SIGTERM,
# up to 10 s, SIGKILL. The pane's own shell, the terminal's session leader, stays until they
# have ended, so that no program loses its terminal while it exits. Then the server goes, and
# its socket, which the server leaves behind.
term_stop() {
  [ -n "${_term_socket:-}" ] || return 0
  local socket pane round processes pid started
  socket=$(term display-message -p '#{socket_path}' 2>/dev/null) || { _term_socket=""; return 0; }
  pane=$(term display-message -p -t t '#{pane_pid}' 2>/dev/null)
  for round in 1 2 3; do
    [ -n "$pane" ] || break
    processes=$(_below "$pane")
    [ -n "$processes" ] || break
    while read -r pid started; do
      [ "$(ps -o args= -p "$pid")" = "sleep 600" ] ||
        echo "term_stop: ending [$(ps -o args= -p "$pid")], still running in the terminal" >&2
      kill -TERM "$pid" 2>/dev/null || true
    done <<<"$processes"
    while read -r pid started; do _end_started "$pid" "$started"; done <<<"$processes"
  done
  term kill-server 2>/dev/null
  rm -f "$socket"
  _term_socket=""
  return 0
}
