// The xmcd entry reader on any reply: titles stop at 999, every value read is one line,
// and the composer is always emptied.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/catalogue/WireText.h"
#include "app/cddb/XmcdEntry.h"
#include "fuzz/FuzzCheck.h"

namespace {

class CountingJournal final : public qm::catalogue::Journal {
 public:
  void ajouter_log(const std::u16string&) override { ++lines; }
  int lines = 0;
};

bool OneLine(std::u16string_view text) { return text.find_first_of(u"\r\n") == std::u16string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string entry =
      qm::catalogue::flux_vers_chaine(std::string_view(reinterpret_cast<const char*>(data), size));
  qm::cddb::Album album;
  album.compositeur = u"before";
  CountingJournal journal;
  qm::cddb::analyser_fiche_cddb(entry, album, journal);
  FUZZ_CHECK(album.liste_pistes.size() <= static_cast<size_t>(qm::cddb::kMaxTitles));
  for (const std::u16string& title : album.liste_pistes) {
    FUZZ_CHECK(OneLine(title) && title.size() <= entry.size());
  }
  for (const std::u16string* value : {&album.genre, &album.artiste, &album.nom_album, &album.date_edition}) {
    FUZZ_CHECK(OneLine(*value) && value->size() <= entry.size());
  }
  FUZZ_CHECK(album.compositeur.empty());
  FUZZ_CHECK(journal.lines > 0);
  return 0;
}
