// The upload pages, which take a multipart/form-data POST:
//   "/application/ripper/audio_fonction_ripper_upl.php": fields "id_album",
//     "num_piste" (1 to 999), "filename" (the track title, URL-encoded
//     Windows-1252) and the file field "file"; the file becomes that track of the
//     album, replacing an earlier upload of the same number;
//   "/application/ripper/audio_fonction_ripper_jaquette_upl.php": "id_album" and
//     the file field "file"; the file becomes the album's cover.
// A "method" field is accepted and ignored. A stored track keeps the extension
// "mp3" and a stored cover one of "jpg", "jpeg", "png", "gif" and "bmp" when the
// file field's name has it; any other name gets "mp3" or "jpg". The answer is "1" once the file and
// its record are stored; a malformed body or an unknown album is answered with
// an error text (status 200, Windows-1252) and nothing is stored.
#pragma once

#include <httplib.h>

#include <string_view>

#include "tools/refserver/Catalogue.h"
#include "tools/refserver/FileStore.h"
#include "tools/refserver/MappedFile.h"

namespace qm::refserver {

inline constexpr std::string_view kTrackUploadPath =
    "/application/ripper/audio_fonction_ripper_upl.php";
inline constexpr std::string_view kCoverUploadPath =
    "/application/ripper/audio_fonction_ripper_jaquette_upl.php";

// `body` is the request's body as received, in the file it was written to.
void ServeTrackUpload(const MappedFile& body, httplib::Response& res, Catalogue& catalogue,
                      const FileStore& files);
void ServeCoverUpload(const MappedFile& body, httplib::Response& res, Catalogue& catalogue,
                      const FileStore& files);

}  // namespace qm::refserver
