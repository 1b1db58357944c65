# xterm: the working folder of the program running in the terminal (its newest child process).
# The children are read from the terminal's own process, and with the shell's own commands: a
# search of every process would cost more the more processes run.
case $QUILLET_PID in ''|0|*[!0-9]*) exit 0 ;; esac
newest= newestStart=
for list in /proc/"$QUILLET_PID"/task/*/children; do
  read -r pids 2>/dev/null <"$list" || [ -n "$pids" ] || continue
  for pid in $pids; do
    read -r stat 2>/dev/null <"/proc/$pid/stat" || continue
    # The start time is the 22nd field; the name before it, in parentheses, may hold spaces.
    set -- ${stat##*) }
    shift 19
    if [ -z "$newest" ] || [ "$1" -ge "$newestStart" ]; then newest=$pid newestStart=$1; fi
  done
done
[ -n "$newest" ] || exit 0
cd -P "/proc/$newest/cwd" 2>/dev/null && pwd -P
exit 0
