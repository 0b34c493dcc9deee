#include "app/cddb/XmcdEntry.h"

#include <map>

#include "common/TextCodec.h"
#include "common/TextRules.h"

namespace qm::cddb {
namespace {

// The keywords of an entry with their whole values.
using Keywords = std::map<std::u16string, std::u16string, std::less<>>;

// Every "KEYWORD=value" line, the values of a repeated keyword joined in file order.
// Comment lines ("#") and lines without "=" (a reply's status line, its final ".")
// carry none.
Keywords ReadKeywords(std::u16string_view entry) {
  Keywords keywords;
  for (const std::u16string& line : SplitLines(entry)) {
    const size_t equals = line.find(u'=');
    if (line.starts_with(u'#') || equals == std::u16string::npos) continue;
    keywords[line.substr(0, equals)] += std::u16string_view(line).substr(equals + 1);
  }
  return keywords;
}

const std::u16string* Find(const Keywords& keywords, std::u16string_view keyword) {
  const auto it = keywords.find(keyword);
  return it == keywords.end() ? nullptr : &it->second;
}

void ReadTitles(const Keywords& keywords, Album& album) {
  for (int i = 0; i < kMaxTitles; ++i) {
    const std::u16string* title = Find(keywords, u"TTITLE" + text::DecodeUsAscii(std::to_string(i)));
    if (title == nullptr) return;
    album.liste_pistes.push_back(Trim(*title));
  }
}

// "artist / album", cut at the first " / "; a value without it names an album whose
// artist has the same name.
void ReadArtistAndAlbum(std::u16string_view value, Album& album) {
  constexpr std::u16string_view kSeparator = u" / ";
  const size_t separator = value.find(kSeparator);
  if (separator == std::u16string_view::npos) {
    album.nom_album = Trim(value);
    album.artiste = album.nom_album;
    return;
  }
  album.artiste = Trim(value.substr(0, separator));
  album.nom_album = Trim(value.substr(separator + kSeparator.size()));
}

}  // namespace

void LogAlbum(const Album& album, catalogue::Journal& journal) {
  journal.ajouter_log(u"Genre :" + album.genre);
  journal.ajouter_log(u"Nom artiste :" + album.artiste);
  journal.ajouter_log(u"Nom album :" + album.nom_album);
  journal.ajouter_log(u"Année:" + album.date_edition);
  std::u16string titles = u"\r\n";
  for (const std::u16string& title : album.liste_pistes) titles += title + u"\r\n";
  journal.ajouter_log(titles);
}

void analyser_fiche_cddb(const std::u16string& entry, Album& album, catalogue::Journal& journal) {
  const Keywords keywords = ReadKeywords(entry);
  ReadTitles(keywords, album);
  if (const std::u16string* genre = Find(keywords, u"DGENRE")) album.genre = Trim(*genre);
  if (const std::u16string* title = Find(keywords, u"DTITLE")) ReadArtistAndAlbum(*title, album);
  if (const std::u16string* year = Find(keywords, u"DYEAR")) album.date_edition = Trim(*year);
  album.compositeur.clear();
  LogAlbum(album, journal);
}

}  // namespace qm::cddb
