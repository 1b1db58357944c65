# Okular: the document of the window in front, from the D-Bus service that carries the window's
# process id. A path, or a URL for a remote document.
# Every tab of every window has a document object of its own (/okular, /okular2, ...), and none
# of them says which window it belongs to (the window objects, which know their window id, do
# not say which tab they show). The window's title does: it is the front tab's caption, the
# document's file name (or its path, or its own title, as Okular is set up), then the
# application's name. So with several objects the one whose caption the title shows is taken,
# and when that is not one document, nothing is reported.
case $QUILLET_PID in ''|0|*[!0-9]*) exit 0 ;; esac
command -v gdbus >/dev/null 2>&1 || exit 0
service=org.kde.okular-$QUILLET_PID

# The string a gdbus reply holds, in $text; false for a reply that is not one plain string.
# gdbus quotes a string with ' unless it holds one; then with ".
unquote() {
  case $1 in
    "('"*"',)") text=${1#"('"}; text=${text%"',)"} ;;
    '("'*'",)') text=${1#'("'}; text=${text%'",)'} ;;
    *) return 1 ;;
  esac
  case $text in *\\*) return 1 ;; esac
}
# Calls METHOD of OBJECT with the arguments that follow; its string answer in $text.
call() {
  at=$1 method=$2
  shift 2
  reply=$(gdbus call --session --timeout 2 --dest "$service" --object-path "$at" --method "org.kde.okular.$method" "$@" 2>/dev/null) &&
    unquote "$reply"
}

objects=$(gdbus introspect --session --dest "$service" --object-path / 2>/dev/null | sed -n 's|^ *node \(okular[0-9]*\) {$|/\1|p')
[ -n "$objects" ] || exit 0
set -- $objects

if [ $# = 1 ]; then
  call "$1" currentDocument || exit 0
  [ -n "$text" ] && printf '%s\n' "$text"
  exit 0
fi

title=$QUILLET_WINDOW_TITLE
case $title in *'
'*|"") exit 0 ;; esac
# "CAPTION — Okular", or with " - " before the name: the caption ends at the last separator.
# A "*" (or "[*]") after it marks unsaved changes.
caption=
for separator in " — " " - "; do
  stripped=${title%"$separator"*}
  if [ "$stripped" != "$title" ] && [ ${#stripped} -gt ${#caption} ]; then caption=$stripped; fi
done
while :; do
  case $caption in
    *" ") caption=${caption%" "} ;;
    *"[*]") caption=${caption%"[*]"} ;;
    *"*") caption=${caption%"*"} ;;
    *) break ;;
  esac
done
[ -n "$caption" ] || exit 0

found=
for object in "$@"; do
  call "$object" currentDocument || continue
  document=$text
  [ -n "$document" ] || continue
  shown=no
  case $caption in "${document##*/}"|"$document") shown=yes ;; esac
  if [ $shown = no ] && call "$object" documentMetaData "'title'" && [ -n "$text" ] && [ "$text" = "$caption" ]; then
    shown=yes
  fi
  [ $shown = yes ] || continue
  if [ -n "$found" ] && [ "$found" != "$document" ]; then
    exit 0  # two documents of the same caption: which one is in front is not known
  fi
  found=$document
done
[ -n "$found" ] && printf '%s\n' "$found"
exit 0
