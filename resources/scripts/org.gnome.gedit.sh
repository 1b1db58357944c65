# Editors that show "NAME (FOLDER) - APPLICATION" in their title: gedit, and Pluma as gedit's
# fork. FOLDER has "~" for the home folder and may be shortened in the middle, NAME a leading
# "*" while there are unsaved changes and " [Read-Only]" (translated) for a file that cannot be
# written. Either may hold " (" and ")" themselves, so the title is taken apart from its end and
# each " (" that could start the folder is tried; only a file that exists is reported, so a
# shortened folder gives nothing.
title=$QUILLET_WINDOW_TITLE
case $title in *'
'*|"") exit 0 ;; esac
rest=${title% - *}
[ "$rest" != "$title" ] || exit 0
case $rest in *")") ;; *) exit 0 ;; esac
rest=${rest%")"}
rest=${rest#\*}
name=$rest
while :; do
  case $name in *" ("*) ;; *) exit 0 ;; esac
  name=${name%" ("*}
  folder=${rest#"$name ("}
  case $folder in
    "~") folder=$HOME ;;
    "~"/*) folder=$HOME/${folder#"~"/} ;;
    /*) ;;
    *) continue ;;
  esac
  path=${folder%/}/$name
  [ -e "$path" ] || path=${path% \[*\]}
  if [ -n "$name" ] && [ -e "$path" ]; then
    printf '%s\n' "$path"
    exit 0
  fi
done
