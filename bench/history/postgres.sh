#!/usr/bin/env bash
# The history's figures with PostgreSQL beside SQLite: a server of its own
# (Debian's binaries, initdb in a temporary directory, a Unix socket there
# and no network address), the benchmark run against it, the server
# stopped and its directory removed.
#
#   bench/history/postgres.sh BUILD_DIR [--quick]
set -euo pipefail
build="${1:?usage: bench/history/postgres.sh BUILD_DIR [--quick]}"
shift
bindir="$(pg_config --bindir)"
scratch="$(mktemp -d)"
as=()
# The server refuses to run as root: it runs as the system's postgres user.
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$scratch"
  as=(runuser -u postgres --)
fi
cleanup() {
  # The server's own process (runuser, as root, does not pass the signal on).
  if [ -f "$scratch/data/postmaster.pid" ]; then
    pid="$(head -n 1 "$scratch/data/postmaster.pid")"
    kill -QUIT "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
"${as[@]}" "$bindir/initdb" -D "$scratch/data" -U quorvel --auth-local=trust --no-sync --no-instructions >"$scratch/initdb.log" 2>&1
"${as[@]}" "$bindir/postgres" -D "$scratch/data" -k "$scratch" -c listen_addresses= -c fsync=on >"$scratch/server.log" 2>&1 &
for _ in $(seq 100); do
  "$bindir/pg_isready" -q -h "$scratch" -U quorvel && break
  sleep 0.1
done
"$bindir/pg_isready" -q -h "$scratch" -U quorvel || { echo "history: the PostgreSQL server did not start: $(tail -n 3 "$scratch/server.log")" >&2; exit 1; }
"$build/bench/history/history_bench" "--postgres=postgresql://quorvel@/postgres?host=$scratch" "$@"
