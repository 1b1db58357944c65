# gedit shows "NAME (FOLDER) - gedit" in its title, FOLDER with "~" for the home folder and a
# leading "*" on NAME while it has unsaved changes.
printf '%s\n' "$QUILLET_WINDOW_TITLE" |
  sed -n 's|^\*\{0,1\}\(.*\) (\(.*\)) - gedit$|\2/\1|p' |
  while IFS= read -r path; do
    case $path in
      "~"/*) printf '%s\n' "$HOME${path#\~}" ;;
      /*) printf '%s\n' "$path" ;;
    esac
  done
