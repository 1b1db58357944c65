# Mousepad shows "PATH - Mousepad" in its title when its "show full path in window title"
# setting is on ("NAME - Mousepad", which says nothing of the folder, when it is off), with a
# leading "*" while there are unsaved changes and " [Read Only]" (translated) for a file that
# cannot be written. Only a file that exists is reported.
case $QUILLET_WINDOW_TITLE in *'
'*|"") exit 0 ;; esac
path=${QUILLET_WINDOW_TITLE% - Mousepad}
[ "$path" != "$QUILLET_WINDOW_TITLE" ] || exit 0
path=${path#\*}
case $path in /*) ;; *) exit 0 ;; esac
[ -e "$path" ] || path=${path% \[*\]}
[ -e "$path" ] && printf '%s\n' "$path"
exit 0
