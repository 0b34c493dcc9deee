// The catalogue's XML replies: any reply gives records or the reply error, nothing
// else, and never more records than the reply has elements.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/catalogue/CatalogueReplies.h"
#include "app/catalogue/WireText.h"
#include "fuzz/FuzzCheck.h"

using namespace qm::catalogue;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string reply = flux_vers_chaine(bytes);
  const auto elements = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '<'));
  try {
    const TabAlbumQM albums = ParseAlbumList(reply);
    FUZZ_CHECK(albums.size() <= elements);
    for (const AlbumQM& album : albums) {
      FUZZ_CHECK(album.id_album.size() <= reply.size() && album.nom_album.size() <= reply.size());
    }
  } catch (const CatalogueReplyError&) {
  }
  try {
    const std::vector<std::u16string> barcodes = ParseBarcodeList(reply);
    FUZZ_CHECK(barcodes.size() <= elements);
  } catch (const CatalogueReplyError&) {
  }
  return 0;
}
