# Media players over MPRIS: the URL of what is playing, the "xesam:url" of the player's Metadata.
# VLC also takes a bus name with its process id, which tells several VLC windows apart.
case $QUILLET_APP_ID in
  vlc)
    set -- org.mpris.MediaPlayer2.vlc
    case $QUILLET_PID in ''|0|*[!0-9]*) ;; *) set -- "org.mpris.MediaPlayer2.vlc.instance$QUILLET_PID" "$@" ;; esac ;;
  org.gnome.Totem) set -- org.mpris.MediaPlayer2.totem ;;
  org.gnome.Rhythmbox3) set -- org.mpris.MediaPlayer2.rhythmbox ;;
  audacious) set -- org.mpris.MediaPlayer2.audacious ;;
  *) exit 0 ;;
esac
command -v gdbus >/dev/null 2>&1 || exit 0
for name in "$@"; do
  reply=$(gdbus call --session --timeout 2 --dest "$name" --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player Metadata 2>/dev/null) || continue
  url=$(printf '%s\n' "$reply" | sed -n "s/.*'xesam:url': <'\([^']*\)'>.*/\1/p" | head -n 1)
  # A text that needed escapes is no URL worth guessing at.
  case $url in *\\*) continue ;; [A-Za-z]*:*) printf '%s\n' "$url"; exit 0 ;; esac
done
exit 0
