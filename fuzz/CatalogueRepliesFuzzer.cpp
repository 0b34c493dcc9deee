// The catalogue's XML replies: the album list and the barcode list read the same
// records (or refuse the same reply), and what they read, written back as a canonical
// reply, reads back the same: each field from its own element, the names through the
// UTF-8 step, the track count as a number. Each list is also written with the values
// the other read.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/catalogue/CatalogueReplies.h"
#include "app/catalogue/WireText.h"
#include "common/TextCodec.h"
#include "fuzz/FuzzCheck.h"

using namespace qm::catalogue;

namespace {

// XML character data that gives `text` back exactly: printable ASCII as it is, every
// other character (and the markup characters) as a character reference, which no line
// end rule or encoding touches.
std::string XmlText(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c >= 0x20 && c < 0x7F && c != '<' && c != '>' && c != '&') {
      out += static_cast<char>(c);
    } else {
      out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    }
  }
  return out;
}

// The element text that reads as `name` after the UTF-8 step: the name's UTF-8 bytes,
// one Windows-1252 character each.
std::string NameText(const std::u16string& name) {
  return XmlText(qm::text::DecodeWindows1252(qm::text::EncodeUtf8(name)));
}

std::string Element(const char* tag, const std::string& text) {
  return std::string("<") + tag + ">" + text + "</" + tag + ">";
}

std::u16string AlbumReply(const TabAlbumQM& albums) {
  std::string xml = "<albums>";
  for (const AlbumQM& album : albums) {
    xml += "<album>" + Element("id_album", XmlText(album.id_album)) +
           Element("nom_album", NameText(album.nom_album)) +
           Element("nb_piste", std::to_string(album.nb_piste)) + "</album>";
  }
  return flux_vers_chaine(xml + "</albums>");
}

std::u16string BarcodeReply(const std::vector<std::u16string>& barcodes) {
  std::string xml = "<codes>";
  for (const std::u16string& code : barcodes) xml += "<album>" + Element("code_barre", NameText(code)) + "</album>";
  return flux_vers_chaine(xml + "</codes>");
}

bool SameAlbums(const TabAlbumQM& a, const TabAlbumQM& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].id_album != b[i].id_album || a[i].nom_album != b[i].nom_album ||
        a[i].nb_piste != b[i].nb_piste) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string reply = flux_vers_chaine(std::string_view(reinterpret_cast<const char*>(data), size));
  TabAlbumQM albums;
  std::vector<std::u16string> barcodes;
  bool albums_read = true;
  bool barcodes_read = true;
  try {
    albums = ParseAlbumList(reply);
  } catch (const CatalogueReplyError&) {
    albums_read = false;
  }
  try {
    barcodes = ParseBarcodeList(reply);
  } catch (const CatalogueReplyError&) {
    barcodes_read = false;
  }
  FUZZ_CHECK(albums_read == barcodes_read);
  FUZZ_CHECK(albums.size() == barcodes.size());
  FUZZ_CHECK(SameAlbums(ParseAlbumList(AlbumReply(albums)), albums));
  FUZZ_CHECK(ParseBarcodeList(BarcodeReply(barcodes)) == barcodes);
  // Each reader against values the other one read, so that neither can pass by reading
  // nothing (an element name mistaken reads as empty whatever is written).
  std::vector<std::u16string> names;
  TabAlbumQM from_barcodes;
  for (const AlbumQM& album : albums) names.push_back(album.nom_album);
  for (size_t i = 0; i < barcodes.size(); ++i) {
    from_barcodes.push_back({barcodes[i], barcodes[i], static_cast<int32_t>(i)});
  }
  FUZZ_CHECK(ParseBarcodeList(BarcodeReply(names)) == names);
  FUZZ_CHECK(SameAlbums(ParseAlbumList(AlbumReply(from_barcodes)), from_barcodes));
  return 0;
}
