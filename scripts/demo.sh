#!/usr/bin/env bash
# The demo: builds the program, makes a disc image of four tracks and the xmcd entry
# that names it, and a second disc that only the MusicBrainz web service knows, with
# a front cover; starts the reference server (catalogue, freedb mirror and gateway,
# MusicBrainz web service and Cover Art Archive) with a catalogue album for each, and
# opens the window with both images as drives. Scan, rip and send then work for real.
# Without a display the window runs under Xvfb and the demo goes through the three
# steps itself on the first disc, then scans the second, saving a picture after each.
# The demo folder stays; its path is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-demo --target Qm_ripper qm_demo_driver qm_refserver qm_discimage qm_discid
bin="$PWD/build-demo/bin"

demo="${QM_DEMO_DIR:-$(mktemp -d /tmp/quavermill-demo.XXXXXX)}"
mkdir -p "$demo/home" "$demo/xmcd/classical" "$demo/xmcd/misc" "$demo/data" \
  "$demo/musicbrainz/discid" "$demo/musicbrainz/covers"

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

# The second disc: no xmcd entry, one MusicBrainz release and its front cover.
"$bin/qm_discimage" "$demo/disc2.cue" --seconds 11,8,13 >/dev/null
mb_id="$("$bin/qm_discid" --musicbrainz "$demo/disc2.cue")"
release=5b11f4ce-a62d-471e-81fc-a69a8278c7da
cat >"$demo/musicbrainz/discid/$mb_id.json" <<EOF
{"id": "$mb_id", "releases": [{"id": "$release", "title": "Gymnopédies", "date": "1888-09-01",
  "country": "FR", "artist-credit": [{"name": "Erik Satie", "joinphrase": ""}],
  "media": [{"position": 1, "format": "CD", "discs": [{"id": "$mb_id"}],
    "tracks": [{"position": 1, "number": "1", "title": "Lent et douloureux"},
               {"position": 2, "number": "2", "title": "Lent et triste"},
               {"position": 3, "number": "3", "title": "Lent et grave"}]}]}]}
EOF
ffmpeg -loglevel error -y -f lavfi -i "mandelbrot=size=500x500" -frames:v 1 \
  "$demo/musicbrainz/covers/$release.jpg"
printf 'album Les Quatre Saisons\nid LQS-1725\nbarcode 3760123450012\n\nalbum Gymnopédies\nid GYM-1888\n' \
  >"$demo/seed.txt"

# The reference server on a free port; it stops when the demo ends.
"$bin/qm_refserver" --port 0 --data "$demo/data" --seed "$demo/seed.txt" --xmcd "$demo/xmcd" \
  --musicbrainz "$demo/musicbrainz" >"$demo/server.port" 2>"$demo/server.log" &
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
printf 'serveur_musicbrainz_ws=%s\r\nserveur_pochettes=%s\r\n' "$base" "$base" >>"$demo/home/config.ini"

export QM_RIPPER_HOME="$demo/home" QM_CD_IMAGES="$demo/disc.cue:$demo/disc2.cue"
# Qt keeps its sockets in the session's private runtime folder; a shell without a
# desktop session (root over ssh, a container) has none, and Qt complains of it.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR="$demo/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
echo "demo: disc $identification"
echo "demo: second disc, known to MusicBrainz only: $mb_id"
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
