// The xmcd entry reader on any reply: titles stop at 999, the composer is always
// emptied, and what it reads, written back as a plain entry, reads back the same (each
// field from its own key, the titles in order, the artist and album split at the
// first " / ", a backslash, a newline and a tab written as the format's escapes).
#include <cstdint>
#include <optional>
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

// A value that holds a key's text would be found in place of the key in a written
// entry, as it would have been in the one it came from: those albums are not written.
bool HoldsAKey(const qm::cddb::Album& album) {
  const auto holds = [](const std::u16string& value) {
    for (const char16_t* key : {u"TTITLE", u"DGENRE=", u"DTITLE=", u"DYEAR="}) {
      if (value.find(key) != std::u16string::npos) return true;
    }
    return false;
  };
  for (const std::u16string& title : album.liste_pistes) {
    if (holds(title)) return true;
  }
  return holds(album.genre) || holds(album.artiste) || holds(album.nom_album) || holds(album.date_edition);
}

// The DTITLE value that reads as the album's artist and title: the title alone when both
// are the same name and it holds no " / ", else "artist / title"; nothing when the
// artist holds a " / " (or ends so that one would form), which no value can give back.
std::optional<std::u16string> DiscTitle(const qm::cddb::Album& album) {
  constexpr std::u16string_view kSeparator = u" / ";
  if (album.artiste == album.nom_album && album.nom_album.find(kSeparator) == std::u16string::npos)
    return album.nom_album;
  if ((album.artiste + std::u16string(kSeparator)).find(kSeparator) != album.artiste.size())
    return std::nullopt;
  return album.artiste + std::u16string(kSeparator) + album.nom_album;
}

// A value as an entry carries it: "\\", "\n" and "\t" for a backslash, a newline, a tab.
std::u16string Escaped(const std::u16string& value) {
  std::u16string out;
  for (const char16_t c : value) {
    if (c == u'\\') {
      out += u"\\\\";
    } else if (c == u'\n') {
      out += u"\\n";
    } else if (c == u'\t') {
      out += u"\\t";
    } else {
      out += c;
    }
  }
  return out;
}

// The entry that reads as `album`, one line per keyword.
std::optional<std::u16string> Written(const qm::cddb::Album& album) {
  const std::optional<std::u16string> title = DiscTitle(album);
  if (!title) return std::nullopt;
  std::u16string entry = u"# xmcd\r\nDGENRE=" + Escaped(album.genre) + u"\r\nDTITLE=" +
                         Escaped(*title) + u"\r\nDYEAR=" + Escaped(album.date_edition) + u"\r\n";
  for (size_t i = 0; i < album.liste_pistes.size(); ++i) {
    const std::string n = std::to_string(i);
    entry += u"TTITLE" + std::u16string(n.begin(), n.end()) + u"=" +
             Escaped(album.liste_pistes[i]) + u"\r\n";
  }
  return entry;
}

bool Same(const qm::cddb::Album& a, const qm::cddb::Album& b) {
  return a.liste_pistes == b.liste_pistes && a.genre == b.genre && a.artiste == b.artiste &&
         a.nom_album == b.nom_album && a.date_edition == b.date_edition;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string entry =
      qm::catalogue::flux_vers_chaine(std::string_view(reinterpret_cast<const char*>(data), size));
  qm::cddb::Album album;
  album.compositeur = u"before";
  CountingJournal journal;
  qm::cddb::analyser_fiche_cddb(entry, album, journal);
  FUZZ_CHECK(album.liste_pistes.size() <= static_cast<size_t>(qm::cddb::kMaxTitles));
  FUZZ_CHECK(album.compositeur.empty());
  FUZZ_CHECK(journal.lines > 0);
  const std::optional<std::u16string> written = Written(album);
  if (HoldsAKey(album) || !written) return 0;
  qm::cddb::Album again;
  qm::cddb::analyser_fiche_cddb(*written, again, journal);
  FUZZ_CHECK(Same(again, album));
  // A genre and a year that surely differ (they may be the same text in the entry):
  // each must still come from its own key.
  qm::cddb::Album distinct = album;
  distinct.genre = u"g" + album.genre;
  distinct.date_edition = u"y" + album.date_edition;
  qm::cddb::Album read;
  qm::cddb::analyser_fiche_cddb(*Written(distinct), read, journal);
  FUZZ_CHECK(Same(read, distinct));
  return 0;
}
