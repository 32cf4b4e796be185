#!/usr/bin/env bash
# Runs scripts/install-deps.sh and scripts/build.sh from a copy of the
# scripts, with stand-ins for dpkg-query, locale, apt-get, localedef, cmake
# and (where a case has it) sudo, on a PATH without the real sudo: nothing is
# installed or built. Only what is missing is installed, and with everything
# installed no one calls apt-get, root included. A normal user (the test's
# own, or "nobody" when it runs as root) needs no sudo when everything is
# installed; sudo is asked without a prompt, and when there is none or it
# refuses, one line says what to run as root. Run as root, it also plays
# build.sh through sudo: it builds as the caller in the caller's checkout and
# changes no owner.
set -euo pipefail

source "$(dirname "$0")/script_test_helpers.sh"

# build.sh runs the scripts beside it and cmake in the folder above them.
mkdir "$work/repo"
cp -r "$1/scripts" "$work/repo/scripts"

# The stand-ins write "<program> <first argument>" to $STUB_LOG; apt-get
# install writes the packages it is given, and cmake writes who ran it, with
# their $HOME, to $STUB_WHO when that is set.
stubs="$work/stubs"
mkdir "$stubs" "$work/sudo-bin"
printf '#!/bin/sh\necho "localedef $1" >>"$STUB_LOG"\n' >"$stubs/localedef"
cat >"$stubs/cmake" <<'STUB'
#!/bin/sh
echo "cmake $1" >>"$STUB_LOG"
[ -z "$STUB_WHO" ] || echo "$(id -un) $HOME" >>"$STUB_WHO"
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
line="apt-get $1"
shift
for argument in "$@"; do
    case "$argument" in
        -*) ;;
        *) line="$line $argument" ;;
    esac
done
echo "$line" >>"$STUB_LOG"
STUB
# Installed: every package named, except those in $STUB_MISSING.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
for argument in "$@"; do
    case "$argument" in
        -*) ;;
        *) case " $STUB_MISSING " in *" $argument "*) ;; *) echo "$argument ii " ;; esac ;;
    esac
done
STUB
cat >"$stubs/locale" <<'STUB'
#!/bin/sh
printf 'C\nC.utf8\nPOSIX\n'
[ -n "$STUB_NO_LOCALE" ] || echo de_DE.utf8
STUB
# A sudo that lets the user in; it writes "sudo <its options> <program>".
cat >"$work/sudo-bin/sudo" <<'STUB'
#!/bin/sh
line="sudo"
while [ "$#" -gt 0 ]; do
    case "$1" in
        -*) line="$line $1" && shift ;;
        *) break ;;
    esac
done
echo "$line $1" >>"$STUB_LOG"
exec "$@"
STUB
chmod 755 "$stubs"/* "$work/sudo-bin/sudo"
# The real sudo, where it is installed: "nobody" has no sudo rights.
real_sudo=""
if is_root && [ -x /usr/bin/sudo ]; then
    real_sudo="$work/real-sudo-bin"
    mkdir "$real_sudo"
    ln -s /usr/bin/sudo "$real_sudo/sudo"
fi

# Base folders for build.sh: one with the preset folders in place, and an
# empty one of root's, where a normal user cannot make them.
mkdir "$work/presets-ready" "$work/presets-empty"
STONEMARCH_PRESET_BASE="$work/presets-ready" bash "$work/repo/scripts/install-preset-folders.sh" >/dev/null

# new_log <file>: an empty file that the stand-ins of every user can write.
new_log() {
    : >"$1"
    chmod 666 "$1"
}

# <name>|<who: user or root>|<script>|<missing packages>|<locale missing: yes/no>|
#   <sudo: no, yes, refuses, or real (the real sudo; "nobody" has no rights)>|
#   <preset base: ready or empty>|<exit status>|<programs called, ";" between them>|
#   <the one line on stderr (a regex), or empty for none>
cases=(
    "everything installed|user|install-deps.sh||no|no|ready|0||"
    "a package missing, no sudo|user|install-deps.sh|clang xvfb|no|no|ready|1||^Missing: clang xvfb; .*as root, run: bash .*/install-deps.sh$"
    "the locale missing, no sudo|user|install-deps.sh||yes|no|ready|1||^Missing: the de_DE.UTF-8 locale; .*as root, run: bash "
    "a package missing, sudo refuses|user|install-deps.sh|clang xvfb|no|refuses|ready|1||^Missing: clang xvfb; .*as root, run: bash .*/install-deps.sh$"
    "the locale missing, sudo refuses|user|install-deps.sh||yes|refuses|ready|1||^Missing: the de_DE.UTF-8 locale; .*as root, run: bash "
    "a package missing, the real sudo|user|install-deps.sh|clang|no|real|ready|1||^Missing: clang; .*as root, run: bash .*/install-deps.sh$"
    "a package missing, with sudo|user|install-deps.sh|clang|no|yes|ready|0|sudo -n true;sudo -n apt-get;apt-get update;sudo -n apt-get;apt-get install clang|"
    "the locale missing, with sudo|user|install-deps.sh||yes|yes|ready|0|sudo -n true;sudo -n localedef;localedef -i|"
    "root, everything installed|root|install-deps.sh||no|no|ready|0||"
    "root, a package missing|root|install-deps.sh|clang xvfb|no|no|ready|0|apt-get update;apt-get install clang xvfb|"
    "root, the locale missing|root|install-deps.sh||yes|no|ready|0|localedef -i|"
    "root, a package and the locale missing|root|install-deps.sh|locales|yes|no|ready|0|apt-get update;apt-get install locales;localedef -i|"
    "build, everything in place, no sudo|user|build.sh||no|no|ready|0|cmake -S;cmake --build|"
    "build, a package missing, no sudo|user|build.sh|cmake|no|no|ready|1||^Missing: cmake; .*as root, run: bash "
    "build, preset folders missing, no sudo|user|build.sh||no|no|empty|1||^The preset folders under .* need root and there is no sudo without a password here: as root, run: STONEMARCH_PRESET_BASE=.* bash .*/install-preset-folders.sh$"
    "build, preset folders missing, sudo refuses|user|build.sh||no|refuses|empty|1||^The preset folders under .* need root and there is no sudo without a password here: as root, run: STONEMARCH_PRESET_BASE=.* bash .*/install-preset-folders.sh$"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name who script missing no_locale sudo presets want_status want_calls want_message <<<"$row"
    if { [ "$who" = root ] || [ "$presets" = empty ] || [ "$sudo" = real ]; } && ! is_root; then
        echo "not root: \"$name\" is skipped"
        continue
    fi
    path="$stubs:$no_sudo"
    case "$sudo" in
        yes) path="$stubs:$work/sudo-bin:$no_sudo" ;;
        refuses) path="$stubs:$refusing_sudo:$no_sudo" ;;
        real)
            if [ -z "$real_sudo" ]; then
                echo "no real sudo here: \"$name\" is skipped"
                continue
            fi
            path="$stubs:$real_sudo:$no_sudo"
            ;;
    esac
    log="$work/log"
    new_log "$log"
    locale_flag=""
    if [ "$no_locale" = yes ]; then
        locale_flag=1
    fi
    run=(env PATH="$path" STUB_LOG="$log" STUB_WHO="" STUB_MISSING="$missing" STUB_NO_LOCALE="$locale_flag"
        STONEMARCH_PRESET_BASE="$work/presets-$presets" bash "$work/repo/scripts/$script")
    status=0
    if [ "$who" = root ]; then
        "${run[@]}" >/dev/null 2>"$work/err" || status=$?
    else
        as_normal_user "${run[@]}" >/dev/null 2>"$work/err" || status=$?
    fi
    [ "$status" -eq "$want_status" ] || fail "$name: exit status $status, not $want_status"
    calls="$(paste -sd ';' "$log")"
    [ "$calls" = "$want_calls" ] || fail "$name: called \"$calls\", not \"$want_calls\""
    if [ -z "$want_message" ]; then
        [ -s "$work/err" ] && fail "$name: unexpected message: $(cat "$work/err")"
    else
        one_line "$work/err" "$want_message" || fail "$name: not the one line expected: $(cat "$work/err")"
    fi
done

if ! is_root; then
    echo "not root: build.sh through sudo is skipped"
    finish "install-deps and build"
    exit 0
fi

# build.sh through sudo by "nobody": root runs it with SUDO_USER set, in a
# checkout of its own each time. It builds as nobody, with nobody's home, in
# nobody's checkout; otherwise it stops with one line, and no owner in the
# build folder changes.
# <name>|<the checkout's owner>|<the build folder's owner, and that of a file
#   in it; empty for no build folder>|<exit status>|<the one line (a regex), or empty>
sudo_cases=(
    "the caller's checkout, no build folder|nobody||0|"
    "the caller's checkout and build folder|nobody|nobody nobody|0|"
    "another user's checkout|daemon|daemon daemon|1|^.*/checkout belongs to daemon, not to nobody, who called sudo: nothing is built; build in a checkout of nobody's own$"
    "a build folder of root's|nobody|root root|1|^.*/checkout/build belongs to root, not to nobody, who builds here: remove the build folder (sudo rm -rf .*/checkout/build), then run this again$"
    "another user's file in the caller's build folder|nobody|nobody daemon|1|^.*/checkout/build/CMakeCache.txt belongs to daemon, not to nobody, who builds here: remove "
)
number=0
for row in "${sudo_cases[@]}"; do
    IFS='|' read -r name checkout_owner build_owners want_status want_message <<<"$row"
    number=$((number + 1))
    checkout="$work/sudo-$number/checkout"
    mkdir -p "$checkout"
    cp -r "$work/repo/scripts" "$checkout/scripts"
    if [ -n "$build_owners" ]; then
        read -r folder_owner file_owner <<<"$build_owners"
        mkdir "$checkout/build"
        echo cache >"$checkout/build/CMakeCache.txt"
        chown "$file_owner": "$checkout/build/CMakeCache.txt"
        chown "$folder_owner": "$checkout/build"
    fi
    chown "$checkout_owner": "$checkout"
    owners_before="$(find "$checkout" -printf '%u %p\n')"
    log="$work/sudo-$number/log"
    who="$work/sudo-$number/who"
    new_log "$log"
    new_log "$who"
    status=0
    env PATH="$stubs:$no_sudo" STUB_LOG="$log" STUB_WHO="$who" STUB_MISSING="" STUB_NO_LOCALE="" SUDO_USER=nobody \
        STONEMARCH_PRESET_BASE="$work/presets-ready" bash "$checkout/scripts/build.sh" >/dev/null 2>"$work/err" ||
        status=$?
    [ "$status" -eq "$want_status" ] || fail "$name: exit status $status, not $want_status"
    [ "$(find "$checkout" -printf '%u %p\n')" = "$owners_before" ] ||
        fail "$name: owners in the checkout changed: $(find "$checkout" -printf '%u %p\n')"
    calls="$(paste -sd ';' "$log")"
    if [ "$want_status" -eq 0 ]; then
        [ "$calls" = "cmake -S;cmake --build" ] || fail "$name: called \"$calls\", not the build"
        want_who="nobody $(getent passwd nobody | cut -d: -f6)"
        [ "$(sort -u "$who")" = "$want_who" ] || fail "$name: cmake ran as \"$(sort -u "$who")\", not as \"$want_who\""
        [ -s "$work/err" ] && fail "$name: unexpected message: $(cat "$work/err")"
    else
        [ -z "$calls" ] || fail "$name: called \"$calls\", not nothing"
        one_line "$work/err" "$want_message" || fail "$name: not the one line expected: $(cat "$work/err")"
    fi
done

finish "install-deps and build"
