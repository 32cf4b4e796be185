#!/usr/bin/env bash
# Runs a command with a private, empty /opt: a tmpfs mounted over /opt in a
# mount namespace of the command's own, which vanishes with it. The hosted
# editor creates its preset folders under /opt, and the bundle's copy of the
# plug-in cannot be pointed elsewhere from the test, so this keeps the
# machine's own /opt untouched. The test recognises the mount by its source
# name and skips the editor case when it runs without one.
#
# Needs mount namespaces: root, or unprivileged user namespaces (the user is
# mapped to root inside). Where neither is there, the command runs as it is.
set -euo pipefail

mount_private_opt='mount -t tmpfs -o mode=0755,size=16m stonemarch-test-opt /opt'

if unshare --mount --map-root-user --propagation private sh -c "$mount_private_opt" 2>/dev/null; then
    exec unshare --mount --map-root-user --propagation private \
        sh -c "$mount_private_opt"' && exec "$@"' sh "$@"
fi

echo "note: no mount namespace here; running without a private /opt" >&2
exec "$@"
