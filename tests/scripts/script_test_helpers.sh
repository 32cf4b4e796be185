# shellcheck shell=bash
# Sourced by the install script tests.

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# finish <what was tested>: the test's last line and exit status.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$1: $failures checks failed" >&2
        exit 1
    fi
    echo "$1: all checks passed"
}

is_root() {
    [ "$(id -u)" -eq 0 ]
}

# make_path_without_sudo <folder>: fills the folder with links to every
# program of /usr/bin and /usr/sbin but sudo, for a PATH on which sudo is
# missing on any machine.
make_path_without_sudo() {
    mkdir -p "$1"
    # A name in both folders fails to link the second time; the first stays.
    ln -s /usr/bin/* /usr/sbin/* "$1/" 2>/dev/null || true
    rm -f "$1/sudo"
}

# make_refusing_sudo <folder>: puts a sudo into the folder that lets nobody
# in, the way the real one answers a user without sudo rights (or one who
# would need a password) when asked without a prompt.
make_refusing_sudo() {
    mkdir -p "$1"
    printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' >"$1/sudo"
    chmod 755 "$1/sudo"
}

# as_normal_user <command...>: runs the command as the user "nobody" when the
# test runs as root, and as the test's own user otherwise.
as_normal_user() {
    if is_root; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

# one_line <file> <regex>: the file holds exactly one line, which matches.
one_line() {
    [ "$(wc -l <"$1")" -eq 1 ] && grep -q -- "$2" "$1"
}

# Every test gets $work, a temporary folder that every user can reach (as
# they reach /opt) and that goes when the test ends; $no_sudo, a folder of
# programs for a PATH without sudo; and $refusing_sudo, a folder to put
# before it for a sudo that refuses.
umask 022
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
no_sudo="$work/no-sudo-bin"
make_path_without_sudo "$no_sudo"
refusing_sudo="$work/refusing-sudo-bin"
make_refusing_sudo "$refusing_sudo"
