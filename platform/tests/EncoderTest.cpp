/*
 * Tests starting encoder command lines on a CD decode stream and feeding them its samples. The
 * fixture inserts a two-second disc and opens a decode stream on its first track. Start turns the
 * UTF-8 command line into UTF-16 and starts the encoder without a WAV header, so the program reads
 * raw PCM on its standard input. Each test pulls samples from the stream to push them through the
 * pipe, then stops the encoder or frees the stream and checks what the program wrote. ffprobe
 * measures the resulting MP3, and one test maps priority classes to niceness.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <string>

#include "common/TextCodec.h"
#include "platform/tests/AudioFixture.h"

namespace qm::audio {
namespace {

// Runs ffprobe so that it prints only the duration in seconds. It returns -1 on a non-zero exit,
// which makes a duration check fail.
double ProbeDuration(const std::filesystem::path& file) {
  const test::ProcessResult probe =
      test::RunProcess({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                        "default=noprint_wrappers=1:nokey=1", file.string()});
  return probe.exit_code == 0 ? std::stod(probe.out) : -1.0;
}

class EncoderTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    // Two seconds are 150 sectors at 75 sectors per second, hence the tests' 150u *
    // test::kSectorBytes.
    disc_ = std::make_unique<test::InsertedDisc>(dir_.path(), std::vector<std::string>{"--seconds", "2"});
    stream_ = BASS_CD_StreamCreate(disc_->drive(), 0, BASS_STREAM_DECODE);
    ASSERT_NE(stream_, 0u);
  }

  HENCODE Start(const std::string& commandLine) {
    const std::u16string wide = text::DecodeUtf8(commandLine);
    // BASS_UNICODE makes the command line be read as UTF-16, which the non-ASCII folder needs.
    // BASS_ENCODE_NOHEAD keeps a WAV header out of the pipe, as lame's -r raw input expects.
    return BASS_Encode_Start(stream_, wide.c_str(), BASS_ENCODE_NOHEAD | BASS_UNICODE, nullptr,
                             nullptr);
  }

  std::unique_ptr<test::InsertedDisc> disc_;
  HSTREAM stream_ = 0;
};

TEST_F(EncoderTest, LameFedThroughThePipeWritesAnMp3OfTheTrack) {
  // The folder name holds spaces and a non-ASCII letter, so the path tests both the quoting and
  // the UTF-16 conversion.
  const auto mp3 = dir_ / "dossier à espaces" / "Track1.mp3";
  std::filesystem::create_directories(mp3.parent_path());
  const HENCODE encoder = Start("lame --alt-preset 320 -r - \"" + mp3.string() + "\"");
  ASSERT_NE(encoder, 0u);
  EXPECT_EQ(BASS_Encode_IsActive(stream_), BASS_ACTIVE_PLAYING);
  EXPECT_EQ(BASS_Encode_IsActive(encoder), BASS_ACTIVE_PLAYING);
  EXPECT_EQ(ReadToEnd(stream_).size(), 150u * test::kSectorBytes);
  ASSERT_TRUE(BASS_Encode_Stop(stream_));
  EXPECT_EQ(BASS_Encode_IsActive(stream_), BASS_ACTIVE_STOPPED);
  // The MP3 is probed only after the stop, since it must be complete by then.
  EXPECT_NEAR(ProbeDuration(mp3), 2.0, 0.05);
}

TEST_F(EncoderTest, AMissingProgramIsNotStarted) {
  // An unknown program fails with BASS_ERROR_FILEOPEN, and a command line of blanks also returns
  // 0. Neither leaves an encoder on the stream.
  EXPECT_EQ(Start("qm-no-such-encoder -r - out.mp3"), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
  EXPECT_EQ(Start("   "), 0u);
  EXPECT_EQ(BASS_Encode_IsActive(stream_), BASS_ACTIVE_STOPPED);
}

TEST_F(EncoderTest, AnEncoderThatExitsAtOnceLeavesTheReaderRunning) {
  // true exits without reading its input. The stream still delivers every sample, the encoder then
  // reports stopped, and stopping it still succeeds.
  ASSERT_NE(Start("true"), 0u);
  EXPECT_EQ(ReadToEnd(stream_).size(), 150u * test::kSectorBytes);
  EXPECT_EQ(BASS_Encode_IsActive(stream_), BASS_ACTIVE_STOPPED);
  EXPECT_TRUE(BASS_Encode_Stop(stream_));
}

// The classes are absolute niceness values. Below the niceness the test started
// with (when it runs under `nice`), only a privileged process may go: otherwise
// the encoder keeps the niceness it inherited.
TEST_F(EncoderTest, PriorityClassesBecomeNiceness) {
  // getpriority can return -1 as a real niceness, so errno is cleared first and checked to tell a
  // failure apart.
  errno = 0;
  const int start = getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);
  const std::pair<DWORD, int> cases[] = {{IDLE_PRIORITY_CLASS, 19},
                                         {BELOW_NORMAL_PRIORITY_CLASS, 10},
                                         {NORMAL_PRIORITY_CLASS, 0}};
  for (const auto& [priorityClass, niceness] : cases) {
    const auto out = dir_ / "nice.txt";
    // cat blocks until BASS_Encode_Stop closes the pipe, so nice reports the niceness only after
    // SetPriorityClass has been applied.
    const std::string line = "sh -c \"cat >/dev/null; nice > '" + out.string() + "'\"";
    const HENCODE encoder = BASS_Encode_Start(stream_, line.c_str(), BASS_ENCODE_NOHEAD, nullptr,
                                              nullptr);
    ASSERT_NE(encoder, 0u);
    EXPECT_TRUE(SetPriorityClass(encoder, priorityClass));
    ASSERT_TRUE(BASS_Encode_Stop(encoder));
    const int got = std::stoi(test::ReadFile(out));
    // For example, a run started at niceness 5 must see 19 for IDLE. NORMAL asks for 0, below 5,
    // so an unprivileged run may keep 5.
    if (niceness >= start) EXPECT_EQ(got, niceness) << priorityClass;
    else EXPECT_TRUE(got == niceness || got == start) << priorityClass << ": " << got;
  }
  EXPECT_FALSE(SetPriorityClass(12345, NORMAL_PRIORITY_CLASS));
}

TEST_F(EncoderTest, FreeingTheChannelFinishesItsEncoder) {
  const auto out = dir_ / "copy.raw";
  ASSERT_NE(Start("sh -c \"cat > '" + out.string() + "'\""), 0u);
  char buffer[10240];
  // 10240 bytes are read and so piped to cat. The file size is checked right after the free, so
  // the encoder must be finished by then.
  ASSERT_EQ(BASS_ChannelGetData(stream_, buffer, sizeof buffer), sizeof buffer);
  ASSERT_TRUE(BASS_StreamFree(stream_));
  EXPECT_EQ(std::filesystem::file_size(out), sizeof buffer);
}

}  // namespace
}  // namespace qm::audio
