#include "app/workflow/Mp3Length.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

#include "tags/ID3v2Tag.h"

namespace qm::workflow {
namespace {

struct EnTeteTrame {
  uint32_t octets = 0;           // the whole frame, header included
  uint32_t echantillons = 0;     // per channel
  uint32_t infos_laterales = 0;  // side information after the 4-byte header
};

// Bit rates of layer III in kbit/s, by index (0: free format, not accepted; 15: invalid).
constexpr std::array<uint32_t, 15> kDebitsMpeg1 = {0,   32,  40,  48,  56,  64,  80, 96,
                                                   112, 128, 160, 192, 224, 256, 320};
constexpr std::array<uint32_t, 15> kDebitsMpeg2 = {0,  8,  16, 24,  32,  40,  48, 56,
                                                   64, 80, 96, 112, 128, 144, 160};
constexpr std::array<uint32_t, 3> kFrequencesMpeg1 = {44100, 48000, 32000};

std::optional<EnTeteTrame> LireEnTete(const unsigned char* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
  const unsigned version = (h[1] >> 3) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
  const unsigned couche = (h[1] >> 1) & 3;   // 1: layer III
  const unsigned debit = h[2] >> 4;
  const unsigned frequence = (h[2] >> 2) & 3;
  if (version == 1 || couche != 1 || debit == 0 || debit == 15 || frequence == 3) {
    return std::nullopt;
  }
  const bool mpeg1 = version == 3;
  const uint32_t hz = kFrequencesMpeg1[frequence] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const uint32_t kbits = (mpeg1 ? kDebitsMpeg1 : kDebitsMpeg2)[debit];
  const uint32_t bourrage = (h[2] >> 1) & 1;
  const bool mono = (h[3] >> 6) == 3;
  EnTeteTrame trame;
  trame.echantillons = mpeg1 ? 1152 : 576;
  trame.octets = (mpeg1 ? 144 : 72) * kbits * 1000 / hz + bourrage;
  trame.infos_laterales = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return trame;
}

// The size of a leading ID3v2 tag (header and footer included), 0 without one.
uint64_t TailleId3v2(std::ifstream& in) {
  std::array<unsigned char, 10> h{};
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return 0;
  if (std::memcmp(h.data(), "ID3", 3) != 0) return 0;
  for (size_t i = 6; i < 10; ++i) {
    if (h[i] & 0x80) return 0;  // not a synchsafe size: not a tag
  }
  const uint64_t taille = tags::SyncSafeToInt(h.data() + 6, 4);
  const bool pied = (h[5] & 0x10) != 0;
  return 10 + taille + (pied ? 10 : 0);
}

// The first frame of lame's streams: "Xing" or "Info" after the side information.
bool TrameDescriptive(std::ifstream& in, uint64_t debut, const EnTeteTrame& trame) {
  std::array<char, 4> marque{};
  in.seekg(static_cast<std::streamoff>(debut + 4 + trame.infos_laterales));
  if (!in.read(marque.data(), marque.size())) return false;
  return std::memcmp(marque.data(), "Xing", 4) == 0 || std::memcmp(marque.data(), "Info", 4) == 0;
}

}  // namespace

std::optional<uint64_t> EchantillonsMp3(const std::filesystem::path& file) {
  std::error_code error;
  const uint64_t taille = std::filesystem::file_size(file, error);
  std::ifstream in(file, std::ios::binary);
  if (error || !in) return std::nullopt;
  uint64_t position = TailleId3v2(in);
  uint64_t echantillons = 0;
  bool premiere = true;
  std::array<unsigned char, 4> h{};
  while (position + h.size() <= taille) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(position));
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) break;
    const std::optional<EnTeteTrame> trame = LireEnTete(h.data());
    if (!trame || position + trame->octets > taille) break;
    if (!premiere || !TrameDescriptive(in, position, *trame)) echantillons += trame->echantillons;
    premiere = false;
    position += trame->octets;
  }
  return echantillons;
}

}  // namespace qm::workflow
