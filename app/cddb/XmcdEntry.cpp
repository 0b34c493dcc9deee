#include "app/cddb/XmcdEntry.h"

#include <map>

#include "common/TextCodec.h"
#include "common/TextRules.h"

namespace qm::cddb {
namespace {

// The keywords of an entry with their whole values.
using Keywords = std::map<std::u16string, std::u16string, std::less<>>;

// A value with its escapes decoded: "\\" is a backslash, "\n" a newline, "\t" a tab.
// A backslash before anything else (or at the end) stays as it is.
std::u16string DecodeEscapes(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t next = i + 1 < value.size() ? value[i + 1] : u'\0';
    if (value[i] != u'\\' || (next != u'\\' && next != u'n' && next != u't')) {
      out.push_back(value[i]);
      continue;
    }
    out.push_back(next == u'n' ? u'\n' : next == u't' ? u'\t' : u'\\');
    ++i;
  }
  return out;
}

// Every "KEYWORD=value" line, the values of a repeated keyword joined in file order,
// then their escapes decoded (an escape may straddle two lines). Comment lines ("#")
// and lines without "=" (a reply's status line, its final ".") carry none.
Keywords ReadKeywords(std::u16string_view entry) {
  Keywords joined;
  for (const std::u16string& line : SplitLines(entry)) {
    const size_t equals = line.find(u'=');
    if (line.starts_with(u'#') || equals == std::u16string::npos) continue;
    joined[line.substr(0, equals)] += std::u16string_view(line).substr(equals + 1);
  }
  Keywords keywords;
  for (const auto& [keyword, value] : joined) keywords.emplace(keyword, DecodeEscapes(value));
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
