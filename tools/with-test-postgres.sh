#!/bin/bash
# Runs a command with a private PostgreSQL cluster on loopback, reachable by
# the tests through ODBC as PELKOR_TEST_PG, and stops the cluster afterwards
# whatever the command's outcome.
set -euo pipefail

PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$PGBIN" ]; then
    echo "PostgreSQL server not installed; running without it" >&2
    exec "$@"
fi

DIR=$(mktemp -d /tmp/pelkor-pg.XXXXXX)
chmod 755 "$DIR"
PORT=${PELKOR_PG_PORT:-$((20000 + RANDOM % 20000))}
PW=pelkor-test
as_pg() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
SUPER=$( [ "$(id -u)" = 0 ] && echo postgres || id -un )
[ "$(id -u)" = 0 ] && chown postgres "$DIR"

cleanup() {
    as_pg "$PGBIN/pg_ctl" -D "$DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$DIR"
}
trap cleanup EXIT

echo "$PW" > "$DIR/pw"
[ "$(id -u)" = 0 ] && chown postgres "$DIR/pw"
mkdir -p "$DIR/sock"
[ "$(id -u)" = 0 ] && chown postgres "$DIR/sock"
as_pg "$PGBIN/initdb" -D "$DIR/data" -U "$SUPER" --pwfile="$DIR/pw" -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$DIR/initdb.log" 2>&1
as_pg "$PGBIN/pg_ctl" -D "$DIR/data" -l "$DIR/log" -w \
    -o "-p $PORT -k $DIR/sock -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null
as_pg psql -q -h "$DIR/sock" -p "$PORT" -U "$SUPER" -d postgres \
    -c "CREATE ROLE pelkor LOGIN CREATEDB PASSWORD '$PW'" \
    -c "CREATE DATABASE pelkor OWNER pelkor" >/dev/null

# The reliability harness restarts the server under a working program:
# "$PELKOR_TEST_PG_RESTART" fast|immediate
cat > "$DIR/restart" <<RESTART
#!/bin/bash
if [ "\$(id -u)" = 0 ]; then
    exec runuser -u postgres -- "$PGBIN/pg_ctl" -D "$DIR/data" -l "$DIR/log" -m "\$1" -w restart >/dev/null
fi
exec "$PGBIN/pg_ctl" -D "$DIR/data" -l "$DIR/log" -m "\$1" -w restart >/dev/null
RESTART
chmod 755 "$DIR/restart"
export PELKOR_TEST_PG_RESTART="$DIR/restart"
export PELKOR_TEST_PG="pgsql://pelkor:$PW@127.0.0.1:$PORT/pelkor"
echo "PostgreSQL test server on 127.0.0.1:$PORT"
set +e
"$@"
status=$?
set -e
exit $status
