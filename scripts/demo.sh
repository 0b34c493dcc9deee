#!/usr/bin/env bash
# The demo: builds the program, makes a disc image of four tracks and the xmcd entry
# that names it, starts the reference server (catalogue, freedb mirror and gateway)
# with a catalogue album of that name, and opens the window with the image as a drive.
# Scan, rip and send then work for real. Without a display the window runs under Xvfb
# and the demo goes through the three steps itself, saving a picture after each.
# The demo folder stays; its path is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-demo --target Qm_ripper qm_demo_driver qm_refserver qm_discimage qm_discid
bin="$PWD/build-demo/bin"

demo="${QM_DEMO_DIR:-$(mktemp -d /tmp/quavermill-demo.XXXXXX)}"
mkdir -p "$demo/home" "$demo/xmcd/classical" "$demo/xmcd/misc" "$demo/data"

# The disc and the xmcd entry the freedb mirror answers for it.
"$bin/qm_discimage" "$demo/disc.cue" --seconds 14,9,12,10 >/dev/null
identification="$("$bin/qm_discid" "$demo/disc.cue")"
disc_id="${identification%% *}"
{
  printf '# xmcd\r\n#\r\nDISCID=%s\r\n' "$disc_id"
  printf 'DTITLE=Antonio Vivaldi / Les Quatre Saisons\r\nDYEAR=1725\r\nDGENRE=Classical\r\n'
  printf 'TTITLE0=Le Printemps - Allegro\r\nTTITLE1=L'\''Été - Adagio\r\n'
  printf 'TTITLE2=L'\''Automne - Allegro\r\nTTITLE3=L'\''Hiver - Largo\r\n'
  printf 'EXTD=\r\nPLAYORDER=\r\n'
} >"$demo/xmcd/classical/$disc_id"
# The sample disc of the diagnostics ("Tester dialogue", password violone57), so that
# its freedb test is answered with 200 here.
{
  printf '# xmcd\r\n#\r\nDISCID=920a200b\r\nDTITLE=Les Cordes du Nord / Escales\r\n'
  printf 'DYEAR=2004\r\nDGENRE=Folk\r\n'
  for track in $(seq 0 10); do printf 'TTITLE%d=Escale %d\r\n' "$track" "$((track + 1))"; done
  printf 'EXTD=\r\nPLAYORDER=\r\n'
} >"$demo/xmcd/misc/920a200b"
printf 'album Les Quatre Saisons\nid LQS-1725\nbarcode 3760123450012\n' >"$demo/seed.txt"

# The reference server on a free port; it stops when the demo ends.
"$bin/qm_refserver" --port 0 --data "$demo/data" --seed "$demo/seed.txt" --xmcd "$demo/xmcd" \
  >"$demo/server.port" 2>"$demo/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  port="$(head -n1 "$demo/server.port" 2>/dev/null | tr -dc 0-9)"
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "${port:-}" ]] || { echo "demo: the reference server did not start" >&2; exit 1; }
base="http://127.0.0.1:$port"
printf '[Param]\r\nadresse_serveur_qm=%s\r\nserveur_freedb=%s\r\nserveur_musicbrainz=127.0.0.1:%s\r\nserveur_accuraterip=%s\r\n' \
  "$base" "$base" "$port" "$base" >"$demo/home/config.ini"
printf 'url_recherche_image=%s/images?q=\r\n' "$base" >>"$demo/home/config.ini"

export QM_RIPPER_HOME="$demo/home" QM_CD_IMAGES="$demo/disc.cue"
echo "demo: disc $identification"
echo "demo: reference server $base (back office: $base/quavermill_backoffice/audio_edit_album.php)"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  "$bin/Qm_ripper"
else
  echo "demo: no display: the window runs under Xvfb and goes through the three steps itself"
  xvfb-run -a -s "-screen 0 1280x800x24" "$bin/qm_demo_driver" --screenshots "$demo"
fi

echo "demo: what the server now holds:"
curl -s "$base/__test/albums"
echo "demo: folder $demo"
