# xterm: the working folder of the program running in the terminal (its newest child process).
[ -n "$QUILLET_PID" ] && [ "$QUILLET_PID" != 0 ] || exit 0
child=$(pgrep -n -P "$QUILLET_PID") || exit 0
readlink "/proc/$child/cwd"
