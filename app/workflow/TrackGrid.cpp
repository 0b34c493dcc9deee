/*
 * Builds the track grid's rows from an album lookup, and tells whether a title is only a
 * placeholder.
 */
#include "app/workflow/TrackGrid.h"

#include <filesystem>

#include "common/TextCodec.h"
#include "common/TextRules.h"

namespace qm::workflow {
namespace {

std::u16string FileNameOf(const std::u16string& path) {
  // The UTF-16 path goes through UTF-8 so that std::filesystem can split off its file name.
  return text::DecodeUtf8(std::filesystem::path(text::EncodeUtf8(path)).filename().string());
}

}  // namespace

bool TitreProvisoire(const std::u16string& titre, const std::u16string& fichier) {
  return Trim(titre).empty() || titre == FileNameOf(fichier);
}

GrilleDePistes afficher_liste_pistes(const cddb::Album& album, int current_row_count) {
  const auto& files = album.liste_fichier_pistes;
  GrilleDePistes grid;
  if (files.empty()) {
    // With no files, the current row count is kept (never under the header alone) and each row
    // below the header stays blank.
    grid.row_count = current_row_count < 1 ? 1 : current_row_count;
    grid.lignes.resize(static_cast<size_t>(grid.row_count - 1));
    return grid;
  }
  grid.row_count = static_cast<int>(files.size()) + 1;
  for (size_t i = 0; i < files.size(); ++i) {
    // Titles are in disc order, data tracks included; a row is an audio track.
    const size_t disc_index =
        i < album.numeros_pistes.size() ? static_cast<size_t>(album.numeros_pistes[i] - 1) : i;
    const std::u16string title =
        disc_index < album.liste_pistes.size() ? album.liste_pistes[disc_index] : FileNameOf(files[i]);
    grid.lignes.push_back({text::DecodeUsAscii(std::to_string(i + 1)), title});
  }
  return grid;
}

}  // namespace qm::workflow
