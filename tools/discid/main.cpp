// qm_discid: prints the CDDB identification of disc images as the program reads it
// from a drive (disc id, track count, track offsets, length in seconds), one line per
// image; with --musicbrainz first, their MusicBrainz disc ids instead. The demo uses
// it to name the xmcd entry and the web service answer of the discs it makes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::fprintf(argc < 2 ? stderr : stdout,
                 "usage: qm_discid [--musicbrainz] IMAGE.cue|.toc|.nrg ...\n");
    return argc < 2 ? 2 : 0;
  }
  const bool musicbrainz = std::string(argv[1]) == "--musicbrainz";
  int status = 0;
  for (int i = musicbrainz ? 2 : 1; i < argc; ++i) {
    setenv("QM_CD_IMAGES", argv[i], 1);
    // The image is the only image drive, listed after any physical drive.
    DWORD drive = 0;
    BASS_CD_INFO info{};
    while (BASS_CD_GetInfo(drive, &info) && std::string(info.vendor) != "Image") ++drive;
    const char* id = BASS_CD_GetID(drive, musicbrainz ? BASS_CDID_MUSICBRAINZ : BASS_CDID_CDDB);
    if (id == nullptr) {
      std::fprintf(stderr, "qm_discid: %s: no audio disc could be read\n", argv[i]);
      status = 1;
      continue;
    }
    std::printf("%s\n", id);
  }
  return status;
}
