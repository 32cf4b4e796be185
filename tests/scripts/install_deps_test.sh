#!/usr/bin/env bash
# Runs scripts/install-deps.sh and scripts/build.sh from a copy of the
# scripts, with stand-ins for dpkg-query, locale, apt-get, localedef, cmake
# and (where a case has it) sudo, on a PATH without the real sudo: nothing is
# installed or built. A normal user (the test's own, or "nobody" when it runs
# as root) needs no sudo when everything is installed, and without sudo gets
# one line that says what to run as root; as root, packages are installed on
# every run.
set -euo pipefail

source "$(dirname "$0")/script_test_helpers.sh"

# build.sh runs the scripts beside it and cmake in the folder above them.
mkdir "$work/repo"
cp -r "$1/scripts" "$work/repo/scripts"

# The stand-ins write "<program> <first argument>" to $STUB_LOG.
stubs="$work/stubs"
mkdir "$stubs" "$work/sudo-bin"
for program in apt-get localedef cmake; do
    printf '#!/bin/sh\necho "%s $1" >>"$STUB_LOG"\n' "$program" >"$stubs/$program"
done
# Installed: every package named, except those in $STUB_MISSING.
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
for argument in "$@"; do
    case "$argument" in
        -*) ;;
        *) case " $STUB_MISSING " in *" $argument "*) ;; *) echo "$argument ii " ;; esac ;;
    esac
done
EOF
cat >"$stubs/locale" <<'EOF'
#!/bin/sh
printf 'C\nC.utf8\nPOSIX\n'
[ -n "$STUB_NO_LOCALE" ] || echo de_DE.utf8
EOF
cat >"$work/sudo-bin/sudo" <<'EOF'
#!/bin/sh
echo "sudo $1" >>"$STUB_LOG"
exec "$@"
EOF
chmod 755 "$stubs"/* "$work/sudo-bin/sudo"

# Base folders for build.sh: one with the preset folders in place, and an
# empty one of root's, where a normal user cannot make them.
mkdir "$work/presets-ready" "$work/presets-empty"
STONEMARCH_PRESET_BASE="$work/presets-ready" bash "$work/repo/scripts/install-preset-folders.sh" >/dev/null

# <name>|<who: user or root>|<script>|<missing packages>|<locale missing: yes/no>|<sudo: yes/no>|
#   <preset base: ready or empty>|<exit status>|<programs called, ";" between them>|
#   <the one line on stderr (a regex), or empty for none>
cases=(
    "everything installed|user|install-deps.sh||no|no|ready|0||"
    "a package missing, no sudo|user|install-deps.sh|clang xvfb|no|no|ready|1||^Missing: clang xvfb; .*as root, run: bash .*/install-deps.sh$"
    "the locale missing, no sudo|user|install-deps.sh||yes|no|ready|1||^Missing: the de_DE.UTF-8 locale; .*as root, run: bash "
    "a package missing, with sudo|user|install-deps.sh|clang|no|yes|ready|0|sudo apt-get;apt-get update;sudo apt-get;apt-get install|"
    "the locale missing, with sudo|user|install-deps.sh||yes|yes|ready|0|sudo apt-get;apt-get update;sudo apt-get;apt-get install;sudo localedef;localedef -i|"
    "root, everything installed|root|install-deps.sh||no|no|ready|0|apt-get update;apt-get install|"
    "root, the locale missing|root|install-deps.sh||yes|no|ready|0|apt-get update;apt-get install;localedef -i|"
    "build, everything in place, no sudo|user|build.sh||no|no|ready|0|cmake -S;cmake --build|"
    "build, a package missing, no sudo|user|build.sh|cmake|no|no|ready|1||^Missing: cmake; .*as root, run: bash "
    "build, preset folders missing, no sudo|user|build.sh||no|no|empty|1||^The preset folders under .* need root and there is no sudo here: as root, run: STONEMARCH_PRESET_BASE=.* bash .*/install-preset-folders.sh$"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name who script missing no_locale sudo presets want_status want_calls want_message <<<"$row"
    if { [ "$who" = root ] || [ "$presets" = empty ]; } && ! is_root; then
        echo "not root: \"$name\" is skipped"
        continue
    fi
    log="$work/log"
    : >"$log"
    chmod 666 "$log"
    path="$stubs:$no_sudo"
    if [ "$sudo" = yes ]; then
        path="$stubs:$work/sudo-bin:$no_sudo"
    fi
    locale_flag=""
    if [ "$no_locale" = yes ]; then
        locale_flag=1
    fi
    run=(env PATH="$path" STUB_LOG="$log" STUB_MISSING="$missing" STUB_NO_LOCALE="$locale_flag"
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

finish "install-deps and build without sudo"
