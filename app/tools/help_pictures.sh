#!/bin/sh
# Makes the manual's pictures as a user sees the program after following the README: the sources
# cloned into the home folder /home/user/quarnel, so the program's folder is
# /home/user/quarnel/build/bin, with settings and the sample database made fresh by
# "sample_reports --prepare" as "make run" makes them. The copy lives in a private mount
# namespace over an empty /home (the machine's other home folders are put back beside it), so
# that nothing of the machine's own /home is changed.
#
#   help_pictures.sh PROGRAM_DIR SAMPLE_REPORTS HELP_PICTURES OUT_DIR
set -eu
[ $# -eq 4 ] || { echo "use: help_pictures.sh PROGRAM_DIR SAMPLE_REPORTS HELP_PICTURES OUT_DIR" >&2; exit 2; }
program=$(realpath "$1")
prepare=$(realpath "$2")
pictures=$(realpath "$3")
mkdir -p "$4"
out=$(realpath "$4")
case "$program$prepare$pictures$out/" in
  */home/user/*) echo "help_pictures.sh: the build must not lie in /home/user, which the pictures show" >&2; exit 2 ;;
esac
# A folder on disk rather than a memory file system, so that the list shows folders' sizes as a
# user's disk has them.
work=$(mktemp -d "${TMPDIR:-/var/tmp}/help_pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/homes" "$work/home"
unshare --map-root-user --mount sh -eu -c '
  homes=$5/homes
  mount --rbind /home "$homes"
  mount --bind "$5/home" /home
  for home in "$homes"/*; do
    [ -d "$home" ] && [ "${home##*/}" != user ] || continue
    mkdir "/home/${home##*/}"
    mount --rbind "$home" "/home/${home##*/}"
  done
  export HOME=/home/user
  shown="$HOME/quarnel/build/bin"
  mkdir -p "$shown"
  cp -a "$1/." "$shown/"
  unset QUARNEL_CONFIG_DIR XDG_CONFIG_HOME XDG_DATA_HOME
  export ORACLE_HOME="$shown/oracle_home" NLS_LANG=AMERICAN_AMERICA.AL32UTF8
  export QT_QPA_PLATFORM=offscreen
  cd "$HOME"
  "$2" --prepare
  "$3" "$shown" "$4"
' help_pictures "$program" "$prepare" "$pictures" "$out" "$work"
