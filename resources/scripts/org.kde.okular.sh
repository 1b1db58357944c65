# Okular: the document of its first tab (the one its D-Bus object /okular belongs to), from the
# D-Bus service that carries the window's process id. A path, or a URL for a remote document.
case $QUILLET_PID in ''|0|*[!0-9]*) exit 0 ;; esac
command -v gdbus >/dev/null 2>&1 || exit 0
reply=$(gdbus call --session --timeout 2 --dest "org.kde.okular-$QUILLET_PID" --object-path /okular \
  --method org.kde.okular.currentDocument 2>/dev/null) || exit 0
# gdbus quotes a string with ' unless it holds one; then with ".
case $reply in
  "('"*"',)") document=${reply#"('"}; document=${document%"',)"} ;;
  '("'*'",)') document=${reply#'("'}; document=${document%'",)'} ;;
  *) exit 0 ;;
esac
case $document in *\\*|"") exit 0 ;; esac
printf '%s\n' "$document"
exit 0
