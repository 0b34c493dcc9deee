// The program starts without the libraries a start does not need: libavcodec's
// family (WMA files, disc-id digests) and libcurl (the network) are loaded when first
// used. Checked on the running program's own memory map, once Qt has loaded its
// platform plugin, which comes after every library the program is linked with.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace qm {
namespace {

TEST(StartupLibraries, TheWindowStartsWithoutTheWmaLibrariesAndTheNetworkStack) {
  test::TempDir home;  // no config.ini: no update check, whatever the timing
  // The start is awaited for two minutes at least, as on a busy machine.
  const std::string script =
      "QT_QPA_PLATFORM=offscreen QM_RIPPER_HOME=\"$2\" \"$1\" & pid=$!\n"
      "for i in $(seq 1 24000); do\n"
      "  grep -q libqoffscreen /proc/$pid/maps 2>/dev/null && break; sleep 0.005\n"
      "done\n"
      "grep -q libqoffscreen /proc/$pid/maps && echo started\n"
      "grep -oE '(libavcodec|libavformat|libavutil|libcurl)[^/ ]*$' /proc/$pid/maps | sort -u\n"
      "kill -9 $pid\n";
  const test::ProcessResult r =
      test::RunProcess({"sh", "-c", script, "sh", test::BinPath("Qm_ripper").string(),
                        home.path().string()});
  EXPECT_EQ(r.out, "started\n");
}

// On a real X display (Xvfb), where an OpenGL context can be made: once the window is
// visible, and its first activation done (without a config.ini it waits on a message
// box), none of OpenGL (only the cover page's web view needs it), libcdio-paranoia (a
// physical drive's read) and libzip with libcrypto (an update's archive) has been loaded.
TEST(StartupLibraries, TheWindowShowsWithoutOpenGLParanoiaOrLibzipOnAnXDisplay) {
  test::TempDir home;
  const std::string script =
      "QT_QPA_PLATFORM=xcb QM_RIPPER_HOME=\"$2\" \"$1\" & pid=$!\n"
      "timeout 120 xdotool search --sync --onlyvisible --pid $pid >/dev/null && echo shown\n"
      "grep -oE '(libqxcb-glx-integration|libGLX_mesa|libLLVM|_dri|libcdio_paranoia|"
      "libcdio_cdda|libzip|libcrypto)[^/ ]*$' /proc/$pid/maps | sort -u\n"
      "kill -9 $pid\n";
  const test::ProcessResult r = test::RunProcess(
      {"xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "sh", "-c", script, "sh",
       test::BinPath("Qm_ripper").string(), home.path().string()});
  EXPECT_EQ(r.out, "shown\n");
}

}  // namespace
}  // namespace qm
