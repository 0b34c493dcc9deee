// The WMA writer over libavcodec's wmav2 and libavformat's ASF muxer, in the module
// libqm_av.so that the audio layer loads on first use (platform/audio/AvModule.h).
#include "platform/audio/AvModule.h"
#include "platform/audio/WmaWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/SampleConversion.h"

namespace qm::audio {

namespace {

// Owns every libav object for one output file. The destructor frees whatever was allocated, so
// OpenLibavWma can return nullptr after any failed step and let the unique_ptr clean up a
// half-built writer.
struct State {
  SampleFormat input;
  AVFormatContext* container = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::vector<float> pending;    // interleaved samples not yet encoded
  std::vector<uint8_t> partial;  // the bytes of an input frame cut by a block boundary
  // Presentation time of the next codec frame, in samples per channel, because the codec's time
  // base is 1/sample_rate.
  int64_t nextPts = 0;

  ~State() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (container != nullptr) {
      // avio_closep nulls `pb`, so a file already closed by Close is not closed a second time
      // here.
      if (container->pb != nullptr) avio_closep(&container->pb);
      avformat_free_context(container);
    }
  }

  // Counts whole interleaved frames: 2048 floats of stereo give 1024.
  size_t PendingFrames() const { return pending.size() / input.chans; }
};


// Sets up wmav2 to take planar float input. The ASF muxer sets AVFMT_GLOBALHEADER, which asks the
// codec to place its header in the context's extradata for the muxer.
bool OpenEncoder(AVCodecContext* codec, const AVCodec* encoder, const SampleFormat& input,
                 uint32_t bitrate, bool globalHeader) {
  codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec->sample_rate = static_cast<int>(input.freq);
  av_channel_layout_default(&codec->ch_layout, static_cast<int>(input.chans));
  codec->bit_rate = bitrate;
  codec->time_base = {1, codec->sample_rate};
  if (globalHeader) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  return avcodec_open2(codec, encoder, nullptr) >= 0;
}

// codec->frame_size is known only after avcodec_open2, so this must run after OpenEncoder. The
// buffer holds one plane of frame_size floats per channel.
bool PrepareFrame(AVFrame* frame, const AVCodecContext* codec) {
  frame->format = codec->sample_fmt;
  frame->nb_samples = codec->frame_size;
  frame->sample_rate = codec->sample_rate;
  return av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) >= 0 &&
         av_frame_get_buffer(frame, 0) >= 0;
}

class LibavWmaWriter final : public WmaWriter {
 public:
  explicit LibavWmaWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
  bool Write(const uint8_t* data, size_t size) override;
  bool Close() override;

 private:
  bool EncodeFrame(size_t frames);
  bool Drain();

  std::unique_ptr<State> state_;
};

// `error` is set before each stage, so a nullptr return carries the code of the stage that failed:
// format, availability, memory, encoder setup (still format), then file creation.
std::unique_ptr<WmaWriter> OpenLibavWma(const std::string& path, const SampleFormat& input,
                                        uint32_t bitrateOrQuality, int32_t& error) {
  error = BASS_ERROR_FORMAT;
  if (input.chans < 1 || input.chans > 2 || input.freq < 8000 || input.freq > 48000) {
    return nullptr;
  }
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  auto state = std::make_unique<State>();
  state->input = input;
  if (encoder == nullptr ||
      avformat_alloc_output_context2(&state->container, nullptr, "asf", path.c_str()) < 0) {
    error = BASS_ERROR_NOTAVAIL;
    return nullptr;
  }
  state->codec = avcodec_alloc_context3(encoder);
  state->stream = avformat_new_stream(state->container, nullptr);
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->codec || !state->stream || !state->frame || !state->packet) {
    error = BASS_ERROR_MEM;
    return nullptr;
  }
  const bool globalHeader = (state->container->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  if (!OpenEncoder(state->codec, encoder, input, WmaWriter::BitrateFor(bitrateOrQuality, input.chans),
                   globalHeader) ||
      avcodec_parameters_from_context(state->stream->codecpar, state->codec) < 0 ||
      !PrepareFrame(state->frame, state->codec)) {
    return nullptr;
  }
  // The stream's time base is set before the header is written. The muxer may change it then,
  // which is why Drain rescales packet times.
  state->stream->time_base = state->codec->time_base;
  error = BASS_ERROR_CREATE;
  if (avio_open(&state->container->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
      avformat_write_header(state->container, nullptr) < 0) {
    return nullptr;
  }
  error = BASS_OK;
  return std::make_unique<LibavWmaWriter>(std::move(state));
}

// Converts bytes to interleaved floats and keeps a trailing partial input frame across calls. For
// 16-bit stereo, frameBytes is 4: with size 10, two frames are appended and 2 bytes are held. The
// next call first takes 2 bytes to complete that frame.
bool LibavWmaWriter::Write(const uint8_t* data, size_t size) {
  State& s = *state_;
  const size_t frameBytes = s.input.FrameBytes();
  const DWORD chans = s.input.chans;
  auto append = [&](const uint8_t* bytes, size_t frames) {
    s.pending.resize(s.pending.size() + frames * chans, 0.0f);
    AddAsFloat(bytes, s.input, frames, s.pending.data() + s.pending.size() - frames * chans, chans);
  };
  if (!s.partial.empty()) {
    const size_t take = std::min(size, frameBytes - s.partial.size());
    s.partial.insert(s.partial.end(), data, data + take);
    data += take, size -= take;
    // All the input went into the partial frame, and that frame is still incomplete.
    if (s.partial.size() < frameBytes) return true;
    append(s.partial.data(), 1);
    s.partial.clear();
  }
  append(data, size / frameBytes);
  s.partial.assign(data + size - size % frameBytes, data + size);
  const auto frameSize = static_cast<size_t>(s.codec->frame_size);
  // Only full codec frames are encoded here. The remainder waits for the next Write or for Close.
  while (s.PendingFrames() >= frameSize) {
    if (!EncodeFrame(frameSize)) return false;
  }
  return true;
}

// Encodes the first `frames` pending frames as one codec frame, padded with silence.
bool LibavWmaWriter::EncodeFrame(size_t frames) {
  State& s = *state_;
  const DWORD chans = s.input.chans;
  const auto frameSize = static_cast<size_t>(s.codec->frame_size);
  if (av_frame_make_writable(s.frame) < 0) return false;
  for (DWORD c = 0; c < chans; ++c) {
    auto* plane = reinterpret_cast<float*>(s.frame->data[c]);
    // Deinterleaves into the planes. Past `frames`, the planes are padded with silence, which only
    // Close's final short frame needs.
    for (size_t i = 0; i < frameSize; ++i) plane[i] = i < frames ? s.pending[i * chans + c] : 0.0f;
  }
  s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<ptrdiff_t>(frames * chans));
  s.frame->pts = s.nextPts;
  // The pts advances by a whole frame_size even for a padded frame.
  s.nextPts += static_cast<int64_t>(frameSize);
  return avcodec_send_frame(s.codec, s.frame) >= 0 && Drain();
}

// Moves every packet the encoder has ready into the file.
bool LibavWmaWriter::Drain() {
  State& s = *state_;
  for (;;) {
    const int rc = avcodec_receive_packet(s.codec, s.packet);
    // EAGAIN means the encoder wants more input. EOF comes after the flush in Close.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    if (av_interleaved_write_frame(s.container, s.packet) < 0) return false;
  }
}

bool LibavWmaWriter::Close() {
  State& s = *state_;
  // Every step below still runs after an earlier failure, so the file is always finished and
  // closed, and `ok` collects the failures.
  bool ok = s.PendingFrames() == 0 || EncodeFrame(s.PendingFrames());
  // A null frame flushes the encoder's delayed packets.
  ok = avcodec_send_frame(s.codec, nullptr) >= 0 && Drain() && ok;
  ok = av_write_trailer(s.container) >= 0 && ok;
  ok = avio_closep(&s.container->pb) >= 0 && ok;
  return ok;
}

}  // namespace

}  // namespace qm::audio

extern "C" __attribute__((visibility("default"))) qm::audio::WmaWriter* qm_av_open_wma(
    const char* path, const qm::audio::SampleFormat* input, uint32_t bitrateOrQuality,
    int32_t* error) {
  // Ownership passes to the caller across the C boundary. `input` and `error` are dereferenced, so
  // they must not be null.
  return qm::audio::OpenLibavWma(path, *input, bitrateOrQuality, *error).release();
}
