#!/usr/bin/env bash
# Creates the two preset folders where the plug-in looks for them, under the
# common application data folder (/opt on Linux):
#   <base>/Audio Velmora/SM2/Presets/Factory   root, 755: readable by all
#   <base>/Audio Velmora/SM2/Presets/User      root, 1777: shared by every
#                                              user, who saves presets there
# and the folders above them as root's, 755. User works like /tmp: everyone
# may add presets, and the sticky bit lets only a preset's owner replace,
# rename or delete it. STONEMARCH_PRESET_BASE names another base folder (the
# tests use a temporary one); in a base folder of their own, a normal user
# gets the same folders, as their own.
#
# Run as root (directly or through sudo) it creates the folders or mends
# their owners and modes. A User folder that belongs to one user, in any
# mode, is given to root and becomes the shared one; the presets in it
# stay as they are. Run as a normal user on a base folder that is not theirs
# it changes nothing when the folders are in place, asks sudo when they are
# not, and without sudo says in one line what to run as root.
#
# No owner or mode is ever changed through a symbolic link, and nothing can
# be swapped between a check and a change: the folders are opened one at a
# time, each relative to the open folder above it and never through a link,
# and owners and modes are changed through the open folders themselves.
#   - Every folder of the base's path must belong to root or to the user who
#     runs this, and be writable by nobody else unless it has the sticky bit
#     (like /tmp). A symbolic link on that path is followed only when it
#     belongs to root or to that user too.
#   - Below the base, a symbolic link or a folder that belongs to another
#     user is refused with a message; nothing is changed. Such a folder is
#     not taken back for root: its owner may have put anything below it
#     (factory presets that every user loads, folders of their own), and
#     giving root the folder would not give root what lies below it. Only a
#     User folder of one user is taken over: what lies below it stays that
#     user's, as every user's presets do in the shared folder.
#   - Everything inside Factory, at any depth, must belong to Factory's owner
#     and be writable by nobody else, since every user loads it as factory
#     presets. Anything else is refused with a message naming it, once
#     Factory's mode is mended: what a user put there while Factory was
#     writable by others, or the shared User folder with their presets moved
#     onto Factory, stays theirs and is not taken over. The walk follows no
#     link.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
base="${STONEMARCH_PRESET_BASE:-/opt}"
if [ "${base#/}" = "$base" ]; then
    base="$PWD/$base"
fi
presets="$base/Audio Velmora/SM2/Presets"

# Arguments: make|check, base folder. "make" creates and mends the folders
# for the user who runs it; "check" changes nothing and exits with 3 when
# root is needed to put the folders in place. A refusal exits with 1.
read -r -d '' walk_preset_folders <<'PERL' || true
use strict;
use warnings;
use Fcntl qw(O_RDONLY O_DIRECTORY O_NOFOLLOW S_IMODE S_ISDIR S_ISLNK);

my ($action, $base) = @ARGV;
my $me = $>;
# Who the preset folders belong to: the one who makes them, root otherwise.
my $owner = $action eq 'make' ? $me : 0;

sub refuse {
    print STDERR "install-preset-folders: $_[0]\n";
    exit 1;
}

sub needs_root {
    exit 3;
}

sub user_name {
    my $name = getpwuid($_[0]);
    return defined $name ? $name : "user $_[0]";
}

# The name of an entry of an open folder, looked up from that folder itself.
sub entry {
    my ($dir, $name) = @_;
    return '/proc/self/fd/' . fileno($dir) . "/$name";
}

# Opens the folder $name inside the open folder $dir, never through a link.
sub open_below {
    my ($dir, $name) = @_;
    my $folder;
    return sysopen($folder, entry($dir, $name), O_RDONLY | O_DIRECTORY | O_NOFOLLOW) ? $folder : undef;
}

sub is_link {
    my ($dir, $name) = @_;
    my @status = lstat entry($dir, $name);
    return @status && S_ISLNK($status[2]);
}

# Whoever else may write into a folder can replace what lies below it.
sub check_path_folder {
    my ($folder, $path) = @_;
    my ($mode, $uid) = (stat $folder)[2, 4];
    refuse("$path belongs to " . user_name($uid) . ", who could replace the preset folders: refused")
        if $uid != 0 && $uid != $me;
    refuse("$path can be written by others than its owner and has no sticky bit: refused")
        if ($mode & 022) && !($mode & 01000);
}

# The base folder, one component at a time from /.
sysopen(my $root, '/', O_RDONLY | O_DIRECTORY) or refuse("cannot open /: $!");
check_path_folder($root, '/');
my @folders = ($root);
my @paths = ('');
my @names = split m{/}, $base;
my $links = 0;
while (@names) {
    my $name = shift @names;
    next if $name eq '' || $name eq '.';
    if ($name eq '..') {
        if (@folders > 1) {
            pop @folders;
            pop @paths;
        }
        next;
    }
    my $path = "$paths[-1]/$name";
    my $folder = open_below($folders[-1], $name);
    if (!$folder) {
        my $error = "$!";
        refuse("$path: $error") unless is_link($folders[-1], $name);
        my $uid = (lstat entry($folders[-1], $name))[4];
        refuse("$path is a symbolic link that belongs to " . user_name($uid) . ": refused")
            if $uid != 0 && $uid != $me;
        refuse("$base: too many symbolic links") if ++$links > 40;
        my $target = readlink entry($folders[-1], $name);
        refuse("$path: $!") unless defined $target;
        if ($target =~ m{^/}) {
            splice @folders, 1;
            splice @paths, 1;
        }
        unshift @names, split m{/}, $target;
        next;
    }
    check_path_folder($folder, $path);
    push @folders, $folder;
    push @paths, $path;
}

# Opens, or in "make" creates, one preset folder and gives it its owner and
# mode through the open folder.
sub preset_folder {
    my ($dir, $name, $path, $mode) = @_;
    my $folder = open_below($dir, $name);
    if (!$folder && $!{ENOENT}) {
        needs_root() if $action eq 'check';
        mkdir(entry($dir, $name), 0700) or refuse("cannot create $path: $!");
        $folder = open_below($dir, $name);
    }
    if (!$folder) {
        my $error = "$!";
        refuse("$path is a symbolic link: refused, nothing is changed through it")
            if is_link($dir, $name);
        refuse("cannot open $path: $error");
    }
    my ($current_mode, $uid) = (stat $folder)[2, 4];
    if ($uid != $owner) {
        needs_root() if $action eq 'check';
        if ($name eq 'User' && $me == 0) {
            chown(0, 0, $folder) or refuse("cannot give $path to root: $!");
        } else {
            refuse("$path belongs to " . user_name($uid)
                . ", who can change anything below it: refused; remove it or give it to "
                . user_name($owner) . ", then run this again");
        }
    }
    if (S_IMODE($current_mode) != $mode) {
        needs_root() if $action eq 'check';
        chmod($mode, $folder) or refuse("cannot change the mode of $path: $!");
    }
    return $folder;
}

# In "check" this needs root, whose run then refuses; otherwise refused.
sub refuse_or_needs_root {
    needs_root() if $action eq 'check';
    refuse($_[0]);
}

# Refuses anything inside the open folder $dir (Factory, then each folder in
# it) that is not its owner's alone. $dir can be written by its owner alone,
# so nothing in it is swapped during the walk; a folder inside is opened only
# once it has passed, relative to $dir and never through a link.
sub check_factory_content {
    my ($dir, $path) = @_;
    opendir(my $list, entry($dir, '.')) or refuse_or_needs_root("cannot read $path: $!");
    my @names = sort grep { $_ ne '.' && $_ ne '..' } readdir $list;
    closedir $list;
    for my $name (@names) {
        my $inside = "$path/$name";
        my ($mode, $uid) = (lstat entry($dir, $name))[2, 4];
        refuse("cannot read $inside: $!") unless defined $mode;
        refuse_or_needs_root("$inside is in Factory and belongs to " . user_name($uid)
                . ", who can change it: refused; remove it or give it to " . user_name($owner)
                . ", then run this again")
            if $uid != $owner;
        next if S_ISLNK($mode);
        refuse_or_needs_root("$inside is in Factory and can be written by others than its owner: refused;"
                . " remove it or make it writable by its owner alone, then run this again")
            if $mode & 022;
        next unless S_ISDIR($mode);
        my $folder = open_below($dir, $name) or refuse_or_needs_root("cannot open $inside: $!");
        check_factory_content($folder, $inside);
    }
}

my $folder = $folders[-1];
my $path = $paths[-1];
for my $name ('Audio Velmora', 'SM2', 'Presets') {
    $path .= "/$name";
    $folder = preset_folder($folder, $name, $path, 0755);
}
my $factory = preset_folder($folder, 'Factory', "$path/Factory", 0755);
preset_folder($folder, 'User', "$path/User", 01777);
check_factory_content($factory, "$path/Factory");
PERL

# A normal user makes the folders in a base folder of their own; anywhere
# else the folders are root's, and only checked without root.
if [ "$(id -u)" -eq 0 ] || [ -O "$base" ]; then
    action="make"
else
    action="check"
fi

status=0
perl -e "$walk_preset_folders" "$action" "$base" || status=$?
if [ "$status" -eq 3 ]; then
    # sudo is asked without a prompt: a user it refuses (or would ask for a
    # password) gets the same one line as a machine without sudo.
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
        command="bash $(printf '%q' "$here/install-preset-folders.sh")"
        if [ -n "${STONEMARCH_PRESET_BASE:-}" ]; then
            command="STONEMARCH_PRESET_BASE=$(printf '%q' "$base") $command"
        fi
        echo "The preset folders under $base need root and there is no sudo without a password here: as root, run: $command" >&2
        exit 1
    fi
    status=0
    sudo -n perl -e "$walk_preset_folders" make "$base" || status=$?
fi
if [ "$status" -ne 0 ]; then
    exit "$status"
fi

echo "Presets: $presets/Factory (read-only) and $presets/User (every user saves there; only a preset's owner replaces or deletes it)"
