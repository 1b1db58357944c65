# Editors that show "NAME (FOLDER) - APPLICATION" in their title: gedit, and Pluma as gedit's
# fork. FOLDER has "~" for the home folder and may be shortened in the middle, NAME a leading
# "*" while there are unsaved changes and " [Read-Only]" (translated) for a file that cannot be
# written. Only a file that exists is reported, so a shortened folder gives nothing.
case $QUILLET_WINDOW_TITLE in *'
'*) exit 0 ;; esac
path=$(printf '%s\n' "$QUILLET_WINDOW_TITLE" | sed -n 's|^\*\{0,1\}\(.*\) (\(.*\)) - [^()]*$|\2/\1|p')
case $path in
  "~"/*) path=$HOME/${path#"~"/} ;;
  /*) ;;
  *) exit 0 ;;
esac
[ -e "$path" ] || path=${path% \[*\]}
[ -e "$path" ] && printf '%s\n' "$path"
exit 0
