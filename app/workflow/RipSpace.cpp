/*
 * Estimates the temp folder space a rip needs, checks the space free, and words the two messages
 * shown when it runs short. PlaceLibre reads the file system through statvfs. DossierPlein and
 * PlaceNecessaire compare against limits and rates declared elsewhere. Megabytes are 1024×1024
 * bytes; the space needed is rounded up and the space free rounded down, so the shown gap is never
 * smaller than the real one.
 */
#include "app/workflow/RipSpace.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "app/workflow/SendRecord.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

constexpr uint64_t kMegaOctet = 1024 * 1024;

std::u16string Decimal(uint64_t n) { return text::DecodeUsAscii(std::to_string(n)); }

std::u16string Chemin(const std::filesystem::path& folder) {
  return text::DecodeUtf8(folder.string());
}

}  // namespace

std::optional<uint64_t> PlaceLibre(const std::filesystem::path& folder) {
  struct statvfs fs {};
  // Returns no value when statvfs fails, e.g. on a folder that does not exist.
  if (statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
  // The blocks a file system keeps back for the administrator are free to root only.
  const uint64_t blocs = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
  // Block counts are in units of f_frsize, so the product is the free space in bytes.
  return blocs * uint64_t{fs.f_frsize};
}

bool DossierPlein(const std::filesystem::path& folder) {
  const std::optional<uint64_t> libre = PlaceLibre(folder);
  // An unknown free space is never treated as a full folder.
  return libre && *libre < kPlaceEpuisee;
}

uint64_t PlaceNecessaire(double secondes, size_t pistes, uint64_t octets_jaquette) {
  const auto audio =
      static_cast<uint64_t>(std::ceil(std::max(secondes, 0.0) * kOctetsMp3ParSeconde));
  // The cover size and per-track margin are added once per track, the folder margin once; a
  // negative duration counts as no audio.
  return audio + pistes * (octets_jaquette + kMargeParPiste) + kMargeDossier;
}

// Example: 1 byte gives 1 Mo rounded up and 0 Mo rounded down; 1048577 bytes give 2 Mo rounded up.
uint64_t MegaOctetsArrondisHaut(uint64_t octets) { return (octets + kMegaOctet - 1) / kMegaOctet; }
uint64_t MegaOctetsArrondisBas(uint64_t octets) { return octets / kMegaOctet; }

std::u16string QuestionPlaceInsuffisante(const std::filesystem::path& folder, uint64_t necessaire,
                                         uint64_t libre) {
  return u"Le dossier temporaire n'a pas assez de place pour ce CD (" + Chemin(folder) +
         u") : il faut environ " + Decimal(MegaOctetsArrondisHaut(necessaire)) + u" Mo, il reste " +
         Decimal(MegaOctetsArrondisBas(libre)) +
         u" Mo libres.\r\nLes pistes qui ne tiendront pas seront incomplètes et ne seront pas "
         u"envoyées.\r\nRipper quand même le CD ?";
}

std::u16string MessagePlusDePlace(const std::filesystem::path& folder,
                                  const std::vector<int>& incompletes,
                                  const std::vector<int>& non_ripees) {
  std::u16string message =
      u"Plus de place dans le dossier temporaire (" + Chemin(folder) + u") : le rip est arrêté.";
  // Each list of tracks is added only when it is not empty.
  if (!incompletes.empty()) {
    message +=
        u"\r\nPistes incomplètes (coupées faute de place) : " + ListeNumeros(incompletes) + u".";
  }
  if (!non_ripees.empty()) message += u"\r\nPistes non ripées : " + ListeNumeros(non_ripees) + u".";
  return message +
         u"\r\nAucune piste de ce rip ne sera envoyée : libérez de la place, puis "
         u"rippez à nouveau le CD.";
}

}  // namespace qm::workflow
