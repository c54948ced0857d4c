#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests.
#
#   pg-cluster.sh start STATE   creates a cluster in a new temporary folder, starts it listening
#                               only on a Unix socket in that folder, and writes the folder's
#                               name to the file STATE
#   pg-cluster.sh stop STATE    stops the cluster STATE names and removes its folder and STATE
#
# The server refuses to run as root: as root, it runs as the unprivileged user xolocal-pg,
# created when missing. Tests connect with "host=<folder> dbname=postgres user=xolocal".
set -euo pipefail

command=${1:?usage: pg-cluster.sh start|stop STATE}
state=${2:?usage: pg-cluster.sh start|stop STATE}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "pg-cluster: no PostgreSQL server found (run scripts/setup.sh)" >&2
    exit 1
fi

as_server=()
if [ "$(id -u)" -eq 0 ]; then
    if ! id xolocal-pg >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin xolocal-pg
    fi
    as_server=(runuser -u xolocal-pg --)
fi

case "$command" in
start)
    if [ -f "$state" ]; then
        # A cluster left behind by an interrupted run.
        "$0" stop "$state" || true
    fi
    dir=$(mktemp -d /tmp/xo-pg.XXXXXX)
    chmod 755 "$dir"
    if [ ${#as_server[@]} -gt 0 ]; then
        chown xolocal-pg "$dir"
    fi
    "${as_server[@]}" "$bindir/initdb" -D "$dir/data" -U xolocal --auth=trust -E UTF8 \
        --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    if ! "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off" >/dev/null; then
        cat "$dir/server.log" >&2
        rm -rf "$dir"
        exit 1
    fi
    echo "$dir" >"$state"
    ;;
stop)
    [ -f "$state" ] || exit 0
    dir=$(cat "$state")
    if [ -d "$dir/data" ]; then
        "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    rm -f "$state"
    ;;
*)
    echo "usage: pg-cluster.sh start|stop STATE" >&2
    exit 2
    ;;
esac
