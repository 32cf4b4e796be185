#!/usr/bin/env bash
# Runs scripts/install-preset-folders.sh against temporary base folders
# instead of /opt and checks the folders it leaves: Factory read-only, User
# shared with the sticky bit, and a second run keeps every preset. Run as
# root, it also plays what happens on a machine with several users: two users
# ("nobody" and "daemon") who both install and save presets, a User folder
# that belongs to one user, folders and symbolic links a user planted on the
# path (refused, and nothing changed through them), things of a user inside
# Factory (refused, and named), and a normal user without sudo or whom sudo
# refuses.
set -euo pipefail

source "$(dirname "$0")/script_test_helpers.sh"

# A copy every user can read, wherever the repository lies.
cp "$1" "$work/install-preset-folders.sh"
script="$work/install-preset-folders.sh"

# install <base> [env assignments...]: the script as the caller runs it.
install() {
    local base="$1"
    shift
    env -u SUDO_USER STONEMARCH_PRESET_BASE="$base" "$@" bash "$script"
}

# new_base <name>: an empty base folder, reachable by all.
new_base() {
    mkdir "$work/$1"
    echo "$work/$1"
}

# check_folders <base> <owner>: the folders of a finished install.
check_folders() {
    local presets="$1/Audio Velmora/SM2/Presets" owner="$2" folder want
    for folder in "$1/Audio Velmora" "$1/Audio Velmora/SM2" "$presets" "$presets/Factory" "$presets/User"; do
        want="$owner 755"
        if [ "$folder" = "$presets/User" ]; then
            want="$owner 1777"
        fi
        if ! [ -d "$folder" ] || [ -L "$folder" ]; then
            fail "$folder is not a folder"
        elif [ "$(stat -c '%U %a' "$folder")" != "$want" ]; then
            fail "$folder is $(stat -c '%U %a' "$folder"), not $want"
        fi
    done
}

# describe <file>: owner, mode and content, to compare before and after.
describe() {
    stat -c '%U %a' "$1"
    if [ -f "$1" ]; then
        cat "$1"
    else
        ls -A "$1"
    fi
}

# as <user> <command...>
as() {
    local user="$1"
    shift
    runuser -u "$user" -- "$@"
}

# save_as <user> <file> <text>: saves a preset the way the plug-in does, into
# a hidden temporary file beside it that is then renamed over it.
save_as() {
    as "$1" sh -c 'temporary="$(dirname "$1")/.presetsave_$(id -un).tmp"
        printf "%s" "$2" >"$temporary" || exit 1
        mv -f "$temporary" "$1" && exit 0
        rm -f "$temporary"
        exit 1' sh "$2" "$3" 2>/dev/null
}

me="$(id -un)"

# A first install, and a second run that must keep the presets.
base="$(new_base plain)"
install "$base" >/dev/null || fail "the install into a base folder of the caller's own failed"
check_folders "$base" "$me"
user_folder="$base/Audio Velmora/SM2/Presets/User"
echo kept >"$user_folder/Kept.vmpreset"
mkdir "$user_folder/Drums"
install "$base" >/dev/null || fail "the second run failed"
check_folders "$base" "$me"
[ "$(cat "$user_folder/Kept.vmpreset" 2>/dev/null)" = kept ] || fail "a second run changed or removed a preset"
[ -d "$user_folder/Drums" ] || fail "a second run removed a sub-folder"

if ! is_root; then
    echo "not root: the runs through sudo, by other users and on planted folders are skipped"
    finish "preset folders"
    exit 0
fi

# Two users install in turn (through sudo) and save presets side by side.
base="$(new_base shared)"
install "$base" SUDO_USER=nobody >/dev/null || fail "the install through sudo by nobody failed"
install "$base" SUDO_USER=daemon >/dev/null || fail "the install through sudo by daemon failed"
check_folders "$base" root
presets="$base/Audio Velmora/SM2/Presets"
for user in nobody daemon; do
    save_as "$user" "$presets/User/$user.vmpreset" "first of $user" || fail "$user cannot save a preset"
    save_as "$user" "$presets/User/$user.vmpreset" "$user" || fail "$user cannot replace their own preset"
    save_as "$user" "$presets/Factory/$user.vmpreset" "$user" && fail "$user can write into Factory"
done
# <user> <other user>
for pair in "nobody daemon" "daemon nobody"; do
    read -r user other <<<"$pair"
    theirs="$presets/User/$other.vmpreset"
    save_as "$user" "$theirs" "$user" && fail "$user can replace the preset of $other"
    as "$user" rm -f "$theirs" 2>/dev/null && fail "$user can delete the preset of $other"
    as "$user" mv "$theirs" "$presets/User/taken.vmpreset" 2>/dev/null && fail "$user can rename the preset of $other"
    as "$user" sh -c 'echo x >>"$1"' sh "$theirs" 2>/dev/null && fail "$user can write into the preset of $other"
done
# Factory presets of root's, in a sub-folder too, are what Factory is for.
mkdir "$presets/Factory/Drums"
echo factory >"$presets/Factory/Drums/Kick.vmpreset"
install "$base" SUDO_USER=nobody >/dev/null || fail "a third run failed"
check_folders "$base" root
[ "$(describe "$presets/Factory/Drums/Kick.vmpreset")" = "$(printf 'root 644\nfactory')" ] ||
    fail "a factory preset changed: $(describe "$presets/Factory/Drums/Kick.vmpreset")"
for user in nobody daemon; do
    [ "$(describe "$presets/User/$user.vmpreset")" = "$(printf '%s 644\n%s' "$user" "$user")" ] ||
        fail "the preset of $user changed: $(describe "$presets/User/$user.vmpreset")"
done

# A User folder that belongs to one user (nobody), mode 755, with presets in
# it. Another user's install turns it into the shared folder and keeps every
# preset as it is.
base="$(new_base earlier)"
presets="$base/Audio Velmora/SM2/Presets"
mkdir -p "$presets/Factory" "$presets/User"
chmod -R 755 "$base/Audio Velmora"
chown nobody: "$presets/User"
save_as nobody "$presets/User/Old.vmpreset" old
as nobody mkdir "$presets/User/Drums"
save_as nobody "$presets/User/Drums/Kick.vmpreset" kick
before="$(describe "$presets/User/Old.vmpreset"; describe "$presets/User/Drums"; describe "$presets/User/Drums/Kick.vmpreset")"
install "$base" SUDO_USER=daemon >/dev/null || fail "the install over an earlier one failed"
check_folders "$base" root
after="$(describe "$presets/User/Old.vmpreset"; describe "$presets/User/Drums"; describe "$presets/User/Drums/Kick.vmpreset")"
[ "$after" = "$before" ] || fail "the install over an earlier one changed the presets: $after"
save_as daemon "$presets/User/daemon.vmpreset" daemon || fail "daemon cannot save over an earlier install"
save_as nobody "$presets/User/Old.vmpreset" newer || fail "nobody cannot replace their earlier preset"
as daemon rm -f "$presets/User/Old.vmpreset" 2>/dev/null && fail "daemon can delete an earlier preset of nobody"

# Folders and links a user planted. Each setup makes a base folder and names
# the root folder (or planted folder) that must keep its owner, mode and
# content; the script must refuse with a message, which names what it
# refuses where the setup says so.
target="" # set by each setup
named=""  # set by some setups
planted_target() {
    target="$work/$1-target"
    mkdir -m 700 "$target"
    echo root >"$target/root.txt"
}
setup_user_link_in_presets_of_a_user() {
    planted_target "$1"
    mkdir -p "$2/Audio Velmora/SM2/Presets"
    chown nobody: "$2/Audio Velmora/SM2/Presets"
    as nobody ln -s "$target" "$2/Audio Velmora/SM2/Presets/User"
}
setup_sm2_link_in_a_folder_of_a_user() {
    planted_target "$1"
    mkdir "$2/Audio Velmora"
    chown nobody: "$2/Audio Velmora"
    as nobody ln -s "$target" "$2/Audio Velmora/SM2"
}
setup_user_link_in_presets_of_root() {
    planted_target "$1"
    mkdir -p "$2/Audio Velmora/SM2/Presets/Factory"
    ln -s "$target" "$2/Audio Velmora/SM2/Presets/User"
}
setup_maker_link_in_the_base() {
    planted_target "$1"
    ln -s "$target" "$2/Audio Velmora"
}
setup_factory_of_a_user() {
    mkdir -p "$2/Audio Velmora/SM2/Presets/Factory"
    chown nobody: "$2/Audio Velmora/SM2/Presets/Factory"
    target="$2/Audio Velmora/SM2/Presets/Factory"
}
# The base folder itself lies below a folder of a user, or is reached
# through a link of a user.
setup_base_in_a_folder_of_a_user() {
    mkdir -m 755 "$2/home" "$2/home/opt"
    chown nobody: "$2/home"
    base="$2/home/opt"
    target="$base"
}
setup_base_link_in_a_folder_of_a_user() {
    planted_target "$1"
    mkdir "$2/home"
    chown nobody: "$2/home"
    as nobody ln -s "$target" "$2/home/opt"
    base="$2/home/opt"
}
# Inside Factory, which every user loads: what a user put there while it
# was writable by all, things of a user deeper down, and the shared User
# folder moved onto Factory through a Presets folder writable by its group.
setup_folder_of_a_user_in_factory_writable_by_all() {
    install "$2" >/dev/null
    chmod 777 "$2/Audio Velmora/SM2/Presets/Factory"
    as nobody mkdir "$2/Audio Velmora/SM2/Presets/Factory/Mine"
    save_as nobody "$2/Audio Velmora/SM2/Presets/Factory/Mine/Trap.vmpreset" trap
    target="$2/Audio Velmora/SM2/Presets/Factory/Mine"
    named="Factory/Mine is in Factory and belongs to nobody"
}
setup_link_of_a_user_in_factory_writable_by_all() {
    planted_target "$1"
    install "$2" >/dev/null
    chmod 777 "$2/Audio Velmora/SM2/Presets/Factory"
    as nobody ln -s "$target" "$2/Audio Velmora/SM2/Presets/Factory/Link"
    named="Factory/Link is in Factory and belongs to nobody"
}
setup_preset_of_a_user_deep_in_factory() {
    install "$2" >/dev/null
    mkdir -p "$2/Audio Velmora/SM2/Presets/Factory/Bank/Drums"
    echo kick >"$2/Audio Velmora/SM2/Presets/Factory/Bank/Drums/Kick.vmpreset"
    chown nobody: "$2/Audio Velmora/SM2/Presets/Factory/Bank/Drums/Kick.vmpreset"
    target="$2/Audio Velmora/SM2/Presets/Factory/Bank/Drums/Kick.vmpreset"
    named="Factory/Bank/Drums/Kick.vmpreset is in Factory and belongs to nobody"
}
setup_user_folder_moved_onto_factory() {
    install "$2" >/dev/null
    local presets="$2/Audio Velmora/SM2/Presets"
    chgrp nogroup "$presets"
    chmod 775 "$presets"
    save_as nobody "$presets/User/Mine.vmpreset" mine
    as nobody mv -T "$presets/User" "$presets/Factory"
    target="$presets/Factory/Mine.vmpreset"
    named="Factory/Mine.vmpreset is in Factory and belongs to nobody"
}
setup_folder_writable_by_all_in_factory() {
    install "$2" >/dev/null
    mkdir -m 1777 "$2/Audio Velmora/SM2/Presets/Factory/Shared"
    target="$2/Audio Velmora/SM2/Presets/Factory/Shared"
    named="Factory/Shared is in Factory and can be written by others than its owner"
}
setup_base_writable_by_all() {
    chmod 777 "$2"
    target="$2"
}
setup_base_through_a_link_of_a_user() {
    planted_target "$1"
    ln -s "$target" "$2/opt"
    chown -h nobody: "$2/opt"
    base="$2/opt"
}
for case in user_link_in_presets_of_a_user sm2_link_in_a_folder_of_a_user user_link_in_presets_of_root \
    maker_link_in_the_base factory_of_a_user base_in_a_folder_of_a_user base_link_in_a_folder_of_a_user \
    base_through_a_link_of_a_user base_writable_by_all folder_of_a_user_in_factory_writable_by_all \
    link_of_a_user_in_factory_writable_by_all preset_of_a_user_deep_in_factory user_folder_moved_onto_factory \
    folder_writable_by_all_in_factory; do
    base="$(new_base "$case")"
    named=""
    "setup_$case" "$case" "$base"
    before="$(describe "$target")"
    status=0
    install "$base" SUDO_USER=nobody >/dev/null 2>"$work/$case.err" || status=$?
    [ "$status" -ne 0 ] || fail "$case: the script did not refuse"
    one_line "$work/$case.err" "refused" || fail "$case: no one-line refusal: $(cat "$work/$case.err")"
    [ -z "$named" ] || grep -qF -- "$named" "$work/$case.err" ||
        fail "$case: the refusal does not say \"$named\": $(cat "$work/$case.err")"
    [ "$(describe "$target")" = "$before" ] || fail "$case: $target changed: $(describe "$target")"
done

# A normal user without sudo, or whom sudo refuses: nothing to do when the
# folders are in place; otherwise (folders missing, a User folder of another
# user, a preset of another user in Factory) one line that says what to run
# as root, and nothing changed.
plain_user_install() {
    as nobody env PATH="$1" STONEMARCH_PRESET_BASE="$2" bash "$script"
}
base="$(new_base in_place)"
install "$base" >/dev/null
before="$(ls -lR "$base")"
plain_user_install "$no_sudo" "$base" >/dev/null 2>"$work/in_place.err" || fail "a normal user fails on folders in place"
[ -s "$work/in_place.err" ] && fail "a normal user gets a message on folders in place: $(cat "$work/in_place.err")"
[ "$(ls -lR "$base")" = "$before" ] || fail "a normal user's run changed folders in place"
plain_setup_missing() {
    :
}
plain_setup_earlier() {
    install "$1" >/dev/null
    chown daemon: "$1/Audio Velmora/SM2/Presets/User"
    chmod 755 "$1/Audio Velmora/SM2/Presets/User"
}
plain_setup_factory_preset_of_another_user() {
    install "$1" >/dev/null
    echo trap >"$1/Audio Velmora/SM2/Presets/Factory/Trap.vmpreset"
    chown daemon: "$1/Audio Velmora/SM2/Presets/Factory/Trap.vmpreset"
}
# <sudo: none or refuses> <PATH>
for sudo_path in "none $no_sudo" "refuses $refusing_sudo:$no_sudo"; do
    read -r sudo path <<<"$sudo_path"
    for setup in missing earlier factory_preset_of_another_user; do
        case="plain_${setup}_sudo_$sudo"
        base="$(new_base "$case")"
        "plain_setup_$setup" "$base"
        before="$(ls -lR "$base")"
        plain_user_install "$path" "$base" >/dev/null 2>"$work/$case.err" && fail "$case: a normal user succeeded"
        one_line "$work/$case.err" "^The preset folders under .* need root .*: as root, run: .*install-preset-folders.sh$" ||
            fail "$case: no one-line message for a normal user: $(cat "$work/$case.err")"
        [ "$(ls -lR "$base")" = "$before" ] || fail "$case: a normal user's run changed the folders"
    done
done

finish "preset folders"
