#!/usr/bin/env bash
# The Windows installer round trip under wine, once for each install mode (a table below):
#   1. a silent install (/S) for all users or for the player alone
#   2. the files, the Start-menu entry (its "Start in" folder the game's bin\) and the entry in
#      the system's list of programs (the Uninstall key, in HKLM or HKCU) are there
#   3. the Start-menu entry started the way Explorer starts it, from its "Start in" folder: the
#      game draws its textures (textures_e2e.sh)
#   4. the silent uninstall the list of programs runs (its QuietUninstallString), then a restart
#      of wine's Windows, when the uninstaller's own temporary copy goes
#   5. nothing of it is left: the prefix's files are the same as before, and the registry holds
#      nothing that names the game beyond what it held before
#
# Usage: installer_e2e.sh SETUP.EXE   (under WINEPREFIX, on an X display, wineserver up)
set -euo pipefail

setup=$1
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/lib.sh"
require_display

drive_c=$WINEPREFIX/drive_c
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\KPLX Zorvane'

# What the prefix holds: its files, and the registry's lines that name the game (test-windows.sh
# itself keeps wine's settings for zorvane.exe under AppDefaults).
snapshot() {
    (cd "$drive_c" && find . -printf '%y %p\n' | sort) >"$1.files"
    : >"$1.registry"
    local hive
    for hive in HKLM HKCU; do
        wine reg export "$hive" "$work/$hive.reg" /y >/dev/null 2>&1 ||
            fail "could not export the registry's $hive"
        iconv -f UTF-16LE -t UTF-8 "$work/$hive.reg" | tr -d '\r' |
            grep -i -e zorvane -e PendingFileRename | grep -v 'AppDefaults\\zorvane.exe' \
            >>"$1.registry" || true
    done
}

# reg_value ROOT VALUE: the data of a value of the game's Uninstall key, empty when there is none.
reg_value() {
    wine reg query "$1\\$key" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# Wine names the Windows user after the Unix one.
user=$(id -un)
user_menu="users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
# mode  registry root  install folder (under C:\)                Start-menu folder (under C:\)
cases=(
    "AllUsers HKLM Program Files/KPLX Zorvane|ProgramData/Microsoft/Windows/Start Menu/Programs"
    "CurrentUser HKCU users/$user/AppData/Local/Programs/KPLX Zorvane|$user_menu"
)
# uninstall COMMAND: runs an uninstall command line of the list of programs,
# "C:\...\uninstall.exe" /Mode /S, until it has done its work. The uninstaller starts a copy of
# itself from TEMP and ends at once; the copy does the work and ends by asking Windows to remove
# it at the next start, which a restart of wine's Windows (wineboot -r) then does.
uninstall() {
    local command=$1 uninstaller options status=0
    uninstaller=${command#\"}
    uninstaller=${uninstaller%%\"*}
    read -r -a options <<<"${command##*\"}"
    wine "$uninstaller" "${options[@]}" >"$work/uninstall.log" 2>&1 || status=$?
    ((status == 0)) || fail "$mode: the uninstaller exited with status $status"
    for _ in $(seq 300); do
        uninstaller_running || break
        sleep 0.1
    done
    ! uninstaller_running || fail "$mode: the uninstaller was still running after 30 s"
    wineboot -r >/dev/null 2>&1
}

# Whether the uninstaller's copy (Un.exe) still runs in this prefix.
uninstaller_running() {
    local process
    for process in /proc/[0-9]*; do
        if grep -qa 'Un\.exe' "$process/cmdline" 2>/dev/null &&
            tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"
        then
            return 0
        fi
    done
    return 1
}

windows_path() { # users/x/y -> C:\users\x\y
    local path=$1
    echo "C:\\${path//\//\\}"
}

for case in "${cases[@]}"; do
    mode=${case%% *}
    rest=${case#* }
    root=${rest%% *}
    rest=${rest#* }
    folder=${rest%%|*}
    menu=${rest#*|}
    # A run stopped part-way may have left its install behind in the prefix: removed first, so
    # that the snapshot below is of a prefix without the game.
    if [[ -n $(reg_value "$root" DisplayName) ]]; then
        echo "$mode: removing the install an earlier run left"
        uninstall "$(reg_value "$root" QuietUninstallString)"
    fi
    [[ ! -e $drive_c/$folder ]] || fail "$mode: $(windows_path "$folder") is there before installing"
    snapshot "$work/before"

    # ---- 1, 2: install ----------------------------------------------------------------------
    status=0
    wine "$(winepath -w "$setup")" /S "/$mode" >"$work/setup.log" 2>&1 || status=$?
    ((status == 0)) || fail "$mode: the installer exited with status $status"
    for file in bin/zorvane.exe bin/OpenAL32.dll Assets/Textures/Key.png \
        Assets/Textures/Door_Frame.png Assets/Textures/Door_Slider.png \
        Assets/Textures/Finish.png README.txt uninstall.exe; do
        [[ -f $drive_c/$folder/$file ]] || fail "$mode: no $file in $(windows_path "$folder")"
    done
    link="$drive_c/$menu/KPLX Zorvane.lnk"
    [[ -f $link ]] || fail "$mode: no Start-menu entry in $(windows_path "$menu")"
    # The shortcut keeps its target and its "Start in" folder as UTF-16 strings.
    target=$(strings -el "$link" | grep -o 'C:\\.*\\zorvane\.exe$' | head -n 1)
    start_in=$(strings -el "$link" | grep -o 'C:\\.*\\bin$' | head -n 1)
    bin="$(windows_path "$folder")\\bin"
    [[ $target == "$bin\\zorvane.exe" ]] ||
        fail "$mode: the Start-menu entry starts '$target', not $bin\\zorvane.exe"
    [[ $start_in == "$bin" ]] || fail "$mode: the Start-menu entry starts in '$start_in', not $bin"
    [[ $(reg_value "$root" DisplayName) == "KPLX Zorvane" ]] ||
        fail "$mode: no KPLX Zorvane in the list of programs ($root)"
    [[ $(reg_value "$root" DisplayIcon) == "$(windows_path "$folder")\\bin\\zorvane.exe,0" ]] ||
        fail "$mode: the list of programs shows no icon of the game"
    uninstall=$(reg_value "$root" QuietUninstallString)
    [[ -n $uninstall ]] || fail "$mode: the list of programs has no way to uninstall it"

    # ---- 3: the Start-menu entry, started as Explorer starts it -------------------------------
    # As Explorer starts it: the shortcut's target, in its "Start in" folder.
    game=$work/start-menu-game
    wine_game "$game" "$(winepath -u "$start_in")" "$target"
    "$here/../e2e/textures_e2e.sh" "$game" "$probe" >"$work/textures.log" 2>&1 ||
        fail "$mode: the game started from the Start menu: $(cat "$work/textures.log")"

    # ---- 4: uninstall -----------------------------------------------------------------------
    uninstall "$uninstall"
    [[ ! -e $drive_c/$folder ]] || fail "$mode: $(windows_path "$folder") is still there after uninstalling"

    # ---- 5: nothing left --------------------------------------------------------------------
    snapshot "$work/after"
    diff "$work/before.files" "$work/after.files" >"$work/files.diff" ||
        fail "$mode: files left or changed by the install: $(cat "$work/files.diff")"
    diff "$work/before.registry" "$work/after.registry" >"$work/registry.diff" ||
        fail "$mode: registry entries left by the install: $(cat "$work/registry.diff")"
    echo "$mode: installed into $(windows_path "$folder"), started from the Start menu, removed"
done
echo "installed, started and removed for all users and for the player alone"
