#include "app/workflow/SendProgress.h"

#include <algorithm>
#include <climits>

#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

// The most rows a bar of int units can count.
constexpr int kMaxRows = INT_MAX / SendProgress::kParPiste - 1;

int ClampRow(int row) { return std::clamp(row, 1, kMaxRows); }

std::u16string Decimal(uint64_t n) { return text::DecodeUsAscii(std::to_string(n)); }

}  // namespace

int SendProgress::Maximum() const {
  const size_t rows = std::min(pistes_ + 1, static_cast<size_t>(kMaxRows));
  return static_cast<int>(rows) * kParPiste;
}

int SendProgress::Debut(int row) { return (ClampRow(row) - 1) * kParPiste; }

int SendProgress::Etiquetee(int row) { return Debut(row) + kEtiquettes; }

int SendProgress::Pendant(int row, uint64_t sent, uint64_t total) {
  // The upload's part ends one unit short of the span: the reply completes it.
  constexpr uint64_t kPart = kParPiste - kEtiquettes - 1;
  if (total == 0) return Etiquetee(row);
  const uint64_t done = std::min(sent, total);
  // done * kPart cannot overflow for any realistic body; divide first when it could.
  const uint64_t units = done <= UINT64_MAX / kPart ? done * kPart / total : done / (total / kPart);
  return Etiquetee(row) + static_cast<int>(std::min(units, kPart));
}

std::u16string SendProgress::Libelle(int row) const {
  if (row < 1 || static_cast<size_t>(row) > pistes_) return u"Jaquette";
  return u"Piste " + Decimal(static_cast<uint64_t>(row)) + u"/" + Decimal(pistes_);
}

std::u16string SendProgress::Texte(int row, uint64_t sent, uint64_t total) const {
  return Libelle(row) + u" : " + TailleLisible(sent) + u" sur " + TailleLisible(total);
}

std::u16string SendProgress::TexteEtiquettes(int row) const {
  return Libelle(row) + u" : étiquettes";
}

std::u16string SendProgress::TexteEnvoi(int row) const { return Libelle(row) + u" : envoi"; }

std::u16string TailleLisible(uint64_t bytes) {
  constexpr uint64_t kKo = 1024;
  constexpr uint64_t kMo = kKo * kKo;
  if (bytes < kKo) return Decimal(bytes) + u" o";
  if (bytes < kMo) return Decimal((bytes + kKo / 2) / kKo) + u" Ko";
  // One decimal, rounded to the nearest tenth.
  const uint64_t tenths = bytes / kMo * 10 + ((bytes % kMo) * 10 + kMo / 2) / kMo;
  return Decimal(tenths / 10) + u"," + Decimal(tenths % 10) + u" Mo";
}

}  // namespace qm::workflow
