# Terminals that run every window and tab in one process (GNOME Terminal, Xfce Terminal, MATE
# Terminal, LXTerminal). The window's title shows the front tab's folder when the shell puts it
# there, as Debian's bash does: "user@host: folder", with "~" for the home folder. Without that,
# the working folder of the terminal's program, but only while it runs just one: with more, the
# newest need not be the tab in front.
host=$(uname -n)
host=${host%%.*}
folder=
case $QUILLET_WINDOW_TITLE in
  *'
'*) ;;
  *@"$host":*) folder=${QUILLET_WINDOW_TITLE#*@"$host":}; folder=${folder# } ;;
esac
case $folder in
  "~") folder=$HOME ;;
  "~"/*) folder=$HOME/${folder#"~"/} ;;
  /*) ;;
  *) folder= ;;
esac
if [ -n "$folder" ] && [ -d "$folder" ]; then
  printf '%s\n' "$folder"
  exit 0
fi
case $QUILLET_PID in ''|0|*[!0-9]*) exit 0 ;; esac
# The children are read from the terminal's own process, and with the shell's own commands: a
# search of every process would cost more the more processes run.
children=
for list in /proc/"$QUILLET_PID"/task/*/children; do
  read -r pids 2>/dev/null <"$list" || [ -n "$pids" ] || continue
  children="$children $pids"
done
set -- $children
[ $# = 1 ] || exit 0
cd -P "/proc/$1/cwd" 2>/dev/null && pwd -P
exit 0
