#!/usr/bin/env bash
# Installs the desktop app for the current user from the build in build/ (or $ZAVLIN_BUILD_DIR),
# building it first when needed:
#
#   ~/.local/lib/zavlin-gui/versions/<version>/   the app, zavlin and zavlin-shim (cmake --install)
#   ~/.local/lib/zavlin-gui/current               a link to the version just installed
#   $XDG_DATA_HOME/applications/<identifier>.desktop          the menu entry
#   $XDG_DATA_HOME/icons/hicolor/512x512/apps/<identifier>.png its icon
#
# ($XDG_DATA_HOME: default ~/.local/share.) This is the layout the app's self-updater keeps: a
# newer build installs beside the versions there and `current` moves to it; the same version is
# replaced. The entry starts the app through `current`, and names the window class the app gives
# its windows, so the desktop shows them under the entry's name and icon.
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${ZAVLIN_BUILD_DIR:-$root_dir/build}

: "${HOME:?HOME must name your home folder}"
app_root=$HOME/.local/lib/zavlin-gui
data=${XDG_DATA_HOME:-}
[[ $data == /* ]] || data=$HOME/.local/share

# The Exec value that runs `path`: the path alone, or quoted by the rules of the desktop entry
# format when it holds other characters (a space, say): in quotes, ", `, $ and \ take a
# backslash, and every backslash of the value is doubled once more. A path that no entry can
# carry ends the script: an entry is UTF-8 without control characters, and the desktop looks
# for the program under the Exec value's first word before it turns %% into %, so it would
# never find a path that holds %.
exec_value() {
  local path=$1 shown quoted="" c i
  printf -v shown '%q' "$path"
  if [[ $path == *[[:cntrl:]]* ]]; then
    refuse_path "$shown" "holds a control character"
  elif ! iconv -f UTF-8 -t UTF-8 <<<"$path" >/dev/null 2>&1; then
    refuse_path "$shown" "is not valid UTF-8"
  elif [[ $path == *%* ]]; then
    refuse_path "$shown" "holds a %"
  fi
  if [[ $path =~ ^[A-Za-z0-9/._+-]+$ ]]; then
    printf '%s' "$path"
    return
  fi
  for ((i = 0; i < ${#path}; i++)); do
    c=${path:i:1}
    case $c in
      '"' | '`' | '$') quoted+="\\\\$c" ;;
      '\') quoted+='\\\\' ;;
      *) quoted+=$c ;;
    esac
  done
  printf '"%s"' "$quoted"
}

refuse_path() {
  echo "install-app.sh: a menu entry cannot start the app from $1, whose path $2;" \
    "nothing was installed" >&2
  exit 1
}

# The menu entry's Exec value, worked out first: a home folder it cannot name is refused
# before anything is built or installed.
exec_line=$(exec_value "$app_root/current/zavlin-gui")

# Build: the whole project the first time, afterwards the three programs brought up to date.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" --target zavlin-gui zavlin zavlin-shim >&2
else
  "$root_dir/scripts/install-deps.sh" >&2
  "$root_dir/scripts/build.sh" -DZAVLIN_TESTS=OFF >&2
fi

# What the build is: its version (as the command-line tool reports it) and the app's identifier.
version=$("$build/bin/zavlin" --version)
version=${version##* }
identifier=$(sed -n 's/^ZAVLIN_GUI_IDENTIFIER:[A-Z]*=//p' "$build/CMakeCache.txt")
if [[ ! $version =~ ^[0-9A-Za-z.+-]+$ || ! $identifier =~ ^[A-Za-z0-9_.-]+$ ]]; then
  echo "install-app.sh: cannot read the version or identifier of the build in $build" >&2
  exit 1
fi

mkdir -p "$app_root/versions"

# The updater's lock: no update of the app may run while the versions change. Like the app's
# updater, the script never opens it through a link: the file is made only where nothing is (a
# noclobber redirection creates exclusively, which does not follow a link), anything but a
# regular file in its place is refused, and it is opened for reading, which creates nothing.
lock=$app_root/.update.lock
[ -e "$lock" ] || [ -L "$lock" ] || (set -C && : >"$lock")
if [ -L "$lock" ] || [ ! -f "$lock" ]; then
  echo "install-app.sh: $lock is a link or not a regular file, which the app's updater" \
    "refuses to lock too; remove it and run the script again" >&2
  exit 1
fi
exec 9<"$lock"
if ! flock -n 9; then
  echo "install-app.sh: an update of the app is being installed; try again when it has finished" >&2
  exit 1
fi

# The clean-up knows every temporary of the run before it exists: its name is chosen first
# (mktemp -u only names it) and recorded, then it is made exclusively under that name, so a
# signal landing at any moment finds nothing it does not know of. (The lock keeps other
# installers out; a name taken in between makes the creation fail, never shared, and is
# forgotten before the script ends, so the clean-up leaves it alone.)
#
#   work       a private folder beside the versions: new/ (the build, installed), old/ (the
#              installed folder of the same version, moved aside) and current (the new link)
#   temporary  the icon or the menu entry being written, beside its final name
present() { [ -e "$1" ] || [ -L "$1" ]; }
target=$app_root/versions/$version
work=""
temporary=""

# Ends the run: a version moved aside goes back when the new one is not in its place (and stays
# in the work folder when even that fails), then the temporaries go. It ignores INT, TERM and
# HUP first, and the programs it starts inherit that: no further signal can stop it halfway or
# kill the rename that puts a version back. A failed step does not end it.
finish() {
  trap '' INT TERM HUP
  set +e
  if [ -n "$work" ] && present "$work/old" && ! present "$target" &&
    ! mv -T "$work/old" "$target"; then
    echo "install-app.sh: could not put $version back; it is kept in $work/old" >&2
    rm -rf "$work/new" "$work/current"
  elif [ -n "$work" ]; then
    rm -rf "$work"
  fi
  [ -z "$temporary" ] || rm -f "$temporary"
}

# INT, TERM and HUP (Ctrl-C, kill, a logout) end the script through the same clean-up. The
# trap's first command ignores all three, so a second signal, however soon it follows the
# first, cannot cut the clean-up short; then the script ends by the signal it got, so that its
# caller knows it was stopped (a shell reports 128+n, the status the exit gives should the
# signal not end it at once).
end_by_signal() {
  trap - EXIT
  finish
  trap - "$1"
  kill -s "$1" $$
  exit $((128 + $(kill -l "$1")))
}
trap 'trap "" INT TERM HUP; end_by_signal INT' INT
trap 'trap "" INT TERM HUP; end_by_signal TERM' TERM
trap 'trap "" INT TERM HUP; end_by_signal HUP' HUP
trap finish EXIT

# Install into the work folder, then put the build in place by renames: a folder of the same
# version, perhaps running, is moved aside first. Until the new one is in place the old one is
# the only copy, so whatever ends the script in between (a failed rename or a signal) moves it
# back; it is deleted only once the new one is in place. Then `current` moves in one rename.
work=$(mktemp -u "$app_root/.staging-XXXXXX")
mkdir -m 700 "$work" || { work=""; exit 1; }
cmake --install "$build" --prefix "$work/new" >/dev/null
chmod 755 "$work/new"
if present "$target"; then
  mv -T "$target" "$work/old"
fi
mv -T "$work/new" "$target"
ln -s "versions/$version" "$work/current"
mv -T "$work/current" "$app_root/current"

# Writes standard input as folder/name: beside it first, then renamed into place. The temporary
# is made only where nothing is (a noclobber redirection creates exclusively, which does not
# follow a link).
put_file() {
  local folder=$1 name=$2
  mkdir -p "$folder"
  temporary=$(mktemp -u "$folder/.$name.XXXXXX")
  if ! (set -C && : >"$temporary"); then
    temporary=""
    exit 1
  fi
  cat >"$temporary"
  chmod 644 "$temporary"
  mv -f "$temporary" "$folder/$name"
  temporary=""
}

put_file "$data/icons/hicolor/512x512/apps" "$identifier.png" < "$target/icons/icon.png"
put_file "$data/applications" "$identifier.desktop" <<EOF
[Desktop Entry]
Type=Application
Version=1.4
Name=zavlin
GenericName=JavaScript Runtime Manager
Comment=Install and switch versions of Node, Bun, Deno, pnpm and yarn
Exec=$exec_line
Icon=$identifier
Terminal=false
Categories=Development;
Keywords=node;nodejs;bun;deno;pnpm;yarn;runtime;version;
StartupNotify=true
StartupWMClass=$identifier
EOF

echo "installed zavlin $version into $target"
echo "menu entry: $data/applications/$identifier.desktop"
