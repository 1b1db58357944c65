# Nautilus: the folder its front window shows, as a file:// URI. The window's D-Bus object path
# is a key of the file manager's OpenWindowsWithLocations property.
[ -n "$QUILLET_WINDOW_ID" ] && [ "$QUILLET_WINDOW_ID" != 0 ] || exit 0
obj=$(xprop -id "$QUILLET_WINDOW_ID" _GTK_WINDOW_OBJECT_PATH | sed -n 's/^.* = "\(.*\)"$/\1/p')
# The path becomes part of a sed program below: only the characters of a D-Bus object path.
case $obj in ''|*[!A-Za-z0-9_/]*) exit 0 ;; esac
gdbus call --session --timeout 2 --dest org.freedesktop.FileManager1 --object-path /org/freedesktop/FileManager1 \
  --method org.freedesktop.DBus.Properties.Get org.freedesktop.FileManager1 OpenWindowsWithLocations |
  sed -n "s|.*'$obj': \['\([^']*\)'.*|\1|p"
