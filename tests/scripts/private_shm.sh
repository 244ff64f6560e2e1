# Sourced by the checks that start a JACK server: runs the calling script again in a mount
# namespace with a /dev/shm of its own. JACK keeps its servers in a registry of eight places in
# /dev/shm, and a server that was killed hard keeps its place for good, so a machine where a few
# test runs were cut short could start no server at all. Needs root; elsewhere the script goes on
# with the shared /dev/shm.
if [ -z "${KLAVEX_PRIVATE_SHM:-}" ] && [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
    export KLAVEX_PRIVATE_SHM=1
    exec unshare --mount bash -c 'mount -t tmpfs -o mode=1777 klavex-shm /dev/shm || true; exec bash "$@"' \
        bash "$0" "$@"
fi
