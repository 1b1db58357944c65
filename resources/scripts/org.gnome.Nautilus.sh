# Nautilus: the folder its front window shows, as a file:// URI. The window's D-Bus object path
# is a key of the file manager's OpenWindowsWithLocations property.
[ -n "$QUILLET_WINDOW_ID" ] && [ "$QUILLET_WINDOW_ID" != 0 ] || exit 0
obj=$(xprop -id "$QUILLET_WINDOW_ID" _GTK_WINDOW_OBJECT_PATH | sed -n 's/^.* = "\(.*\)"$/\1/p')
case $obj in ''|*[!A-Za-z0-9_/]*) exit 0 ;; esac
reply=$(gdbus call --session --timeout 2 --dest org.freedesktop.FileManager1 --object-path /org/freedesktop/FileManager1 \
  --method org.freedesktop.DBus.Properties.Get org.freedesktop.FileManager1 OpenWindowsWithLocations 2>/dev/null) || exit 0
# The reply reads "(<{'/org/gnome/Nautilus/window/1': ['file:///home/ann'], ...}>,)"; the quotes
# around the key make the match exact, and a URI that needed other quoting is not guessed at.
case $reply in *"'$obj': ['"*) ;; *) exit 0 ;; esac
uri=${reply#*"'$obj': ['"}
uri=${uri%%"'"*}
case $uri in *\\*|"") exit 0 ;; esac
printf '%s\n' "$uri"
exit 0
