// The cover of the album being processed, apart from any widget: which dropped files
// may be pictures, the image search address and text, and fetching a picture that
// was dragged out of a web page.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "app/catalogue/CoverLimit.h"
#include "app/catalogue/HttpClient.h"
#include "app/cddb/Album.h"

namespace qm::workflow {

inline constexpr char16_t kOneImageOnlyMessage[] = u"On ne peux deposer qu'une image à la fois.";
inline constexpr char16_t kFormatRefusedMessage[] = u"Format non acceptée";
// Followed by the cover file's path.
inline constexpr char16_t kCoverNotWrittenMessage[] = u"Impossible d'écrire la jaquette ";
inline constexpr char kDefaultImageSearch[] = "http://images.google.com/images?q=";
using catalogue::kMaxCoverBytes;

// The picture formats a drop accepts, named as the picture loader knows them, from
// the file's extension in any letter case ("jpeg" for jpg and jpeg, "tiff" for tif
// and tiff); empty for any other extension.
std::string FormatSelonExtension(const std::filesystem::path& file);

// The album's search text: artist + " - " + album, every "&" removed.
std::u16string TexteRechercheAlbum(const cddb::Album& album);

// url_recherche_image of section "Param" of config.ini, or the default address.
std::string AdresseRechercheImage(const std::filesystem::path& config_ini);

// Reads a dropped file whole. Throws std::runtime_error with a message for the
// operator when it cannot be read or is larger than kMaxCoverBytes.
std::string LireFichierImage(const std::filesystem::path& file);

// Fetches a picture dragged from a web page (an http or https address), through the
// proxy of config.ini. Throws std::runtime_error with a message for the operator when
// the address is not a web address or the server gives no picture.
std::string TelechargerImage(const std::string& url, const std::filesystem::path& config_ini,
                             const catalogue::CancelSignal& cancel);

}  // namespace qm::workflow
