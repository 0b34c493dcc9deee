// AccurateRip database entries: an entry is read only when its pressings account for
// every byte of it, so writing them back gives the entry again; and a track whose
// checksum a pressing of its disc holds is found exact, or not verifiable.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/accuraterip/AccurateRipEntry.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/AccurateRipEntryWriter.h"

using namespace qm::accuraterip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto pressings = LirePressages(bytes);
  if (!pressings) return 0;
  FUZZ_CHECK(qm::test::EntryBytes(*pressings) == bytes);
  // The disc of the first pressing, with the first track's checksum as both sums.
  const Pressing& first = pressings->front();
  FUZZ_CHECK(!first.tracks.empty());
  const qm::platform::AccurateRipDiscId disc{static_cast<uint32_t>(first.tracks.size()), first.id1, first.id2, first.cddb};
  for (size_t track = 0; track <= first.tracks.size(); ++track) {
    qm::platform::TrackChecksums sums;
    sums.v1 = sums.v2 = first.tracks.front().crc;
    const Verdict verdict = VerdictPiste(track, sums, disc, pressings);
    FUZZ_CHECK(verdict.accord != Accord::kAbsente && verdict.accord != Accord::kNonCalculee);
    // Found, it is exact unless the checksum is 0 or no pressing holding it has a confidence.
    if (track == 0) {
      FUZZ_CHECK(verdict.accord == Accord::kExacte || verdict.accord == Accord::kNonVerifiable);
    }
    FUZZ_CHECK((verdict.accord == Accord::kNonVerifiable) == !verdict.Explication().empty());
    FUZZ_CHECK((verdict.accord == Accord::kExacte) == (verdict.version == 1 || verdict.version == 2));
    FUZZ_CHECK(!verdict.Texte().empty());
  }
  return 0;
}
