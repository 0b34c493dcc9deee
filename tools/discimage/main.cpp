// qm_discimage: writes a BIN/CUE disc image of tone tracks.
//
//   qm_discimage DISC.cue --seconds 3,2.5,4            three tracks of those lengths
//   qm_discimage DISC.cue --sectors 300,451            lengths in sectors (1/75 s)
//   qm_discimage DISC.cue --starts 150,17038 --leadout 40000
//                                                      exact start frames (LBA + 150)
//   options: --data N[,M]  tracks N, M (one-based) are data tracks
//            --silent      audio is silence, stored as a sparse BIN file
//            --help        the option list
// The BIN file is written beside the CUE sheet, under the same name.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/discimage/DiscLayout.h"
#include "tools/discimage/ImageWriter.h"

namespace {

constexpr char kHelp[] =
    "Usage: qm_discimage DISC.cue LAYOUT [--data N,...] [--silent]\n"
    "       qm_discimage --help\n"
    "\n"
    "Writes a BIN/CUE disc image of tone tracks: DISC.cue and, beside it, DISC.bin.\n"
    "\n"
    "LAYOUT is one of:\n"
    "  --seconds L,...             track lengths in seconds (decimals allowed)\n"
    "  --sectors N,...             track lengths in sectors (75 per second)\n"
    "  --starts F,... --leadout F  exact start frames of the tracks and of the lead-out,\n"
    "                              the first at 150 or later (a disc's CDDB offsets)\n"
    "\n"
    "Options:\n"
    "  --data N,...  tracks N,... (counted from 1) are data tracks (MODE1/2352)\n"
    "  --silent      the audio is silence, stored as a sparse BIN file\n"
    "  --help        show this text\n"
    "\n"
    "At most 99 tracks and 100 minutes. Exit status 0 on success, 2 on a bad\n"
    "layout or a file that cannot be written.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc < 3) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  try {
    const std::vector<std::string> options(argv + 2, argv + argc);
    qm::discimage::WriteImage(argv[1], qm::discimage::ParseLayout(options));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qm_discimage: %s\n", error.what());
    return 2;
  }
  return 0;
}
