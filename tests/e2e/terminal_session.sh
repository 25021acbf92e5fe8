# Sourced by the end-to-end tests (after verdict.sh) that run a program which wants a terminal:
# a tmux session of its own, on a private server.
#   term_start WIDTH HEIGHT command...   # runs the command in a fresh terminal; "exit status N" follows it
#   term_wait TEXT SECONDS               # until the screen shows TEXT (fixed string)
#   term_screen [-e]                     # the screen as text; with -e, with its colours
#   term_title                           # the pane's title, as the program set it
#   term_keys KEY...                     # keys as tmux names them (Down, Enter, y, ...)
#   term_stop                            # ends the terminal (for the test's EXIT trap)
# Each terminal has a server of its own: a server being ended cannot take the next one with it,
# and runs never wait on one another.
term_count=0
term_socket="terminal-$$-0"
term() { tmux -L "$term_socket" -f /dev/null "$@"; }
term_start() {
  command -v tmux >/dev/null || skip "tmux is not installed"
  local width=$1 height=$2
  shift 2
  term_stop
  term_count=$((term_count + 1))
  term_socket="terminal-$$-$term_count"
  term new-session -d -s t -x "$width" -y "$height" \
    "$(printf '%q ' "$@"); echo \"exit status \$?\"; sleep 600"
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
# The server leaves its socket behind when it is ended: remove it, so that runs leave nothing.
term_stop() {
  local socket
  socket=$(term display-message -p '#{socket_path}' 2>/dev/null) || return 0
  term kill-server 2>/dev/null
  rm -f "$socket"
}
