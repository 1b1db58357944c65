# Terminals that run every window and tab in one process (GNOME Terminal, Xfce Terminal, MATE
# Terminal, LXTerminal). The window's title shows the front tab's folder when the shell puts it
# there, as Debian's bash does: "user@host: folder", with "~" for that user's home folder. While
# the terminal runs just one shell, the program in front on its terminal is known, and its working
# folder wins over the title, which keeps what the last prompt wrote (a root shell of `su -` sets
# none). With more shells, which tab is in front is not known: the title alone tells.
host=$(uname -n)
host=${host%%.*}
user= folder=
case $QUILLET_WINDOW_TITLE in
  *'
'*) ;;
  *@"$host":*)
    user=${QUILLET_WINDOW_TITLE%%@"$host":*}
    user=${user##*)}
    folder=${QUILLET_WINDOW_TITLE#*@"$host":}
    folder=${folder# } ;;
esac
# The user the title names: their id, and their home for "~". Bash writes "~" from its own $HOME,
# which for our own user is ours.
uid= home=
case $user in
  ''|-*|*[!A-Za-z0-9._-]*) ;;
  *)
    entry=$(getent passwd "$user")
    rest=${entry#*:*:}
    uid=${rest%%:*}
    rest=${rest#*:*:*:}
    home=${rest%%:*}
    case $uid in ''|*[!0-9]*) uid= home= ;; esac
    if [ -n "$uid" ] && [ "$uid" = "$(id -u)" ]; then home=$HOME; fi ;;
esac
case $folder in
  "~") folder=$home ;;
  "~"/*) folder=${home:+${home%/}/${folder#"~"/}} ;;
  /*) ;;
  *) folder= ;;
esac
# A folder that is not there names no document.
[ -n "$folder" ] && [ -d "$folder" ] || folder=
report() {
  [ -n "$1" ] && printf '%s\n' "$1"
  exit 0
}
case $QUILLET_PID in ''|0|*[!0-9]*) report "$folder" ;; esac
# The children are read from the terminal's own process, and with the shell's own commands: a
# search of every process would cost more the more processes run.
children=
for list in /proc/"$QUILLET_PID"/task/*/children; do
  read -r pids 2>/dev/null <"$list" || [ -n "$pids" ] || continue
  children="$children $pids"
done
set -- $children
[ $# = 1 ] || report "$folder"
# The program in front is the leader of its terminal's foreground process group (the 8th field of
# the shell's stat; the name before it, in parentheses, may hold spaces). Without a terminal, or
# with the leader gone, the shell itself.
front=$1
if read -r stat 2>/dev/null <"/proc/$1/stat"; then
  set -- ${stat##*) }
  case $6 in ''|0|-*|*[!0-9]*) ;; *) [ -d "/proc/$6" ] && front=$6 ;; esac
fi
if cwd=$(cd -P "/proc/$front/cwd" 2>/dev/null && pwd -P); then
  # The title's own spelling of the same folder is kept: reached through a link, it is the path
  # the user sees.
  if [ -n "$folder" ] && [ "$(cd -P "$folder" 2>/dev/null && pwd -P)" = "$cwd" ]; then report "$folder"; fi
  report "$cwd"
fi
# Another user's program, whose folder cannot be read: the title is its shell's only while it
# names the user the program runs as.
owner=
while read -r key real effective rest; do
  if [ "$key" = Uid: ]; then owner=$effective; break; fi
done 2>/dev/null <"/proc/$front/status"
[ -n "$owner" ] && [ "$owner" = "$uid" ] && report "$folder"
exit 0
