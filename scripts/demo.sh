#!/usr/bin/env bash
# The main job, end to end on this machine:
#   installs what is missing, builds, generates sample data, serves it on loopback,
#   prepares a demo data root (settings.db and the investment list with every group
#   watched, as the setup program leaves them), starts the background service AktSRV
#   on it, orders an update pass through tamrisk-cli, shows its progress and ends
#   with what was fetched and how to talk to the running service.
#
#   scripts/demo.sh              run the demo (stops the previous demo's processes first)
#   scripts/demo.sh stop         stop the demo's service and data server
#
# Environment: TAMRISK_BUILD_DIR (default build/), TAMRISK_DEMO_DIR (default
# ~/.local/state/tamrisk-demo), TAMRISK_ROOT (default $TAMRISK_DEMO_DIR/root; must be
# empty or an earlier demo root), TAMRISK_SERVICE_PORT (default 6414; a free port is
# taken when 6414 is busy).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

demo_dir=${TAMRISK_DEMO_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/tamrisk-demo}
build_dir=${TAMRISK_BUILD_DIR:-build}
export TAMRISK_ROOT=${TAMRISK_ROOT:-$demo_dir/root}
data_root="$TAMRISK_ROOT/var/lib/Tamrisk"
settings_db="$data_root/Settings/settings.db"

say() { printf '\n==> %s\n' "$*"; }
die() { printf 'demo: %s\n' "$*" >&2; exit 1; }

# Ends a process of ours recorded in a pid file (checked by its program name, so a
# reused pid is left alone).
stop_pidfile() {
  local file=$1 name=$2 pid
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  if [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' '\n' <"/proc/$pid/cmdline" | head -1 | grep -q "$name\$"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$file"
}

stop_demo() {
  stop_pidfile "$demo_dir/aktsrv.pid" AktSRV
  stop_pidfile "$demo_dir/dataserver.pid" tamrisk-dataserver
}

if [ "${1:-}" = "stop" ]; then
  stop_demo
  echo "demo: zatrzymano usługę i serwer danych"
  exit 0
fi

mkdir -p "$demo_dir"
stop_demo

say "Pakiety"
if ! bash scripts/install-deps.sh; then
  command -v sudo >/dev/null || die "brakuje pakietów; uruchom scripts/install-deps.sh jako root"
  sudo bash scripts/install-deps.sh
fi

say "Budowanie ($build_dir)"
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target AktSRV tamrisk-cli tamrisk-dataserver tamrisk-update \
  tamrisk-portfel tamrisk_portfolio_templates tamrisk-alerty
bin_aktsrv="$build_dir/service/AktSRV"
bin_cli="$build_dir/tools/cli/tamrisk-cli"
bin_server="$build_dir/tools/tamrisk-dataserver"
bin_update="$build_dir/tools/update/tamrisk-update"
bin_portfel="$build_dir/tools/portfel/tamrisk-portfel"

say "Dane przykładowe"
# Generated again when the generator was rebuilt since: its data may have changed.
if [ ! -f "$demo_dir/dane/tamrisk-dane.txt" ] || [ "$bin_server" -nt "$demo_dir/dane/tamrisk-dane.txt" ]; then
  rm -rf "$demo_dir/dane"
  "$bin_server" generate --out "$demo_dir/dane" --size small
else
  echo "(już wygenerowane: $demo_dir/dane)"
fi

say "Serwer danych na 127.0.0.1"
nohup "$bin_server" serve --data "$demo_dir/dane" --port 0 >"$demo_dir/dataserver.out" 2>"$demo_dir/dataserver.log" &
echo $! >"$demo_dir/dataserver.pid"
server_port=""
for _ in $(seq 100); do
  server_port=$(head -n1 "$demo_dir/dataserver.out" 2>/dev/null || true)
  [ -n "$server_port" ] && break
  sleep 0.1
done
[ -n "$server_port" ] || die "serwer danych nie wystartował (zob. $demo_dir/dataserver.log)"
echo "serwer danych: http://127.0.0.1:$server_port/Mody/PRO/"

say "Katalog danych demo: $TAMRISK_ROOT"
if [ -e "$TAMRISK_ROOT" ] && [ ! -f "$TAMRISK_ROOT/.tamrisk-demo" ] && [ -n "$(ls -A "$TAMRISK_ROOT")" ]; then
  die "$TAMRISK_ROOT nie jest pusty i nie pochodzi z demo; wskaż inny TAMRISK_ROOT"
fi
rm -rf "$TAMRISK_ROOT"
mkdir -p "$TAMRISK_ROOT/etc/xdg/Harvenco"
touch "$TAMRISK_ROOT/.tamrisk-demo"
# The machine registry: the local data server, and no reachability test (there is no
# public DNS server to ask here).
cat >"$TAMRISK_ROOT/etc/xdg/Harvenco/Tamrisk.conf" <<CONF
[SOFTWARE]
Harvenco\\Tamrisk\\DataServer=127.0.0.1:$server_port
Harvenco\\Tamrisk\\CONN_TEST=0
Harvenco\\Tamrisk\\Auto=1
CONF
# settings.db with the investment list and every group watched.
"$bin_update" --server "127.0.0.1:$server_port" --list --watch all --quiet

say "Usługa AktSRV"
service_port=${TAMRISK_SERVICE_PORT:-6414}
if (exec 3<>"/dev/tcp/127.0.0.1/$service_port") 2>/dev/null; then
  echo "port $service_port jest zajęty; usługa weźmie wolny port"
  service_port=0
fi
TAMRISK_SERVICE_PORT=$service_port nohup "$bin_aktsrv" >"$demo_dir/aktsrv.log" 2>&1 &
echo $! >"$demo_dir/aktsrv.pid"
port=""
for _ in $(seq 150); do
  port=$(grep -o 'Nasluchuje na 127.0.0.1:[0-9]*' "$demo_dir/aktsrv.log" 2>/dev/null | head -n1 | cut -d: -f2 || true)
  [ -n "$port" ] && break
  kill -0 "$(cat "$demo_dir/aktsrv.pid")" 2>/dev/null || die "AktSRV zakończył się: $(cat "$demo_dir/aktsrv.log")"
  sleep 0.1
done
[ -n "$port" ] || die "AktSRV nie nasłuchuje (zob. $demo_dir/aktsrv.log)"
export TAMRISK_SERVICE_PORT=$port
"$bin_cli" status

say "Pobieranie zamówione przez tamrisk-cli"
# Progress: the groups as the engine takes them, from its log, for as long as the
# client waits (tail ends with it, and the filters with tail).
marker="$demo_dir/.pass-start"
touch "$marker"
"$bin_cli" --timeout 1800 update &
cli=$!
(
  log=""
  while kill -0 "$cli" 2>/dev/null; do
    log=$(find "$data_root/Log" -name 'Thread_*.xml' -newer "$marker" 2>/dev/null | head -n1)
    [ -n "$log" ] && break
    sleep 0.2
  done
  [ -n "$log" ] && tail -n +1 -F --pid="$cli" "$log" 2>/dev/null |
    grep --line-buffered -E 'Sprawdzam|EXCEPT Line 4889' |
    sed -u -E 's/.*Sprawdzam[ *]*/  grupa: /; s/.*EXCEPT Line 4889: /    -> /'
) &
progress=$!
set +e
wait "$cli"
rc=$?
set -e
wait "$progress" 2>/dev/null || true
[ "$rc" -eq 0 ] || die "pobieranie nie zakończyło się (kod $rc); dziennik: $data_root/Log/"

say "Pobrano"
sqlcipher "$settings_db" <<'SQL'
.mode column
.headers on
.width 16 11 21
SELECT l.Name AS grupa,
       count(i.Lp) AS instrumenty,
       coalesce(max(i.R10), '-') AS ostatni_dzien_notowan
  FROM LstGrp l LEFT JOIN Indeks i ON i.GRP = l.Name
 WHERE l.WL = 1
 GROUP BY l.Name
 ORDER BY l.Name;
SQL
echo
for f in "$data_root"/Data/*/data.db "$data_root"/Data/*/data2020.db; do
  [ -f "$f" ] && printf '  %-40s %10s bajtów\n' "${f#"$data_root"/}" "$(stat -c %s "$f")"
done

say "Portfel przykładowy wyceniony na pobranych notowaniach"
# The setup program's default template, as a demo user's portfele.db (the user's own
# portfolio file is never touched).
portfele="$demo_dir/portfele.db"
cp "$build_dir/store/templates/PRZY.db" "$portfele"
"$bin_portfel" --portfele "$portfele" || echo "(wycena nie powiodła się; zob. wyżej)"

say "Usługa działa dalej"
cat <<TXT
  AktSRV: pid $(cat "$demo_dir/aktsrv.pid"), port 127.0.0.1:$port, katalog danych $data_root
  Dziennik usługi: $demo_dir/aktsrv.log; dzienniki przebiegów: $data_root/Log/

  export TAMRISK_SERVICE_PORT=$port TAMRISK_ROOT=$TAMRISK_ROOT
  $bin_cli status                  # stan i ustawienia
  $bin_cli update                  # kolejne pobieranie
  $bin_cli full-check              # sprawdzenie wszystkiego od nowa
  $bin_cli watch Waluty off        # przestań obserwować grupę
  $bin_cli set Auto 0              # wyłącz aktualizację automatyczną
  $bin_portfel --portfele $portfele --json   # wycena portfeli
  $build_dir/tray/alerts/tamrisk-alerty --portfele $portfele --out $demo_dir/png   # menu i alerty jako PNG
  printf 'Help\\r\\n' | nc -q1 127.0.0.1 $port   # protokół wierszowy wprost

  Zatrzymanie: scripts/demo.sh stop
TXT
