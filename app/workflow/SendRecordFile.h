// The rip waiting to be sent, kept in the temporary folder beside its track files
// (envoi_du_rip.txt) so that a later run of the program can send the rest of it. The
// file is UTF-8 text, one line per item, its first line naming the format and its
// version; fields are separated by tabs, and a tab, a line break or a backslash inside a
// field is written as "\t", "\n", "\r" or "\\". It is replaced whole at every change
// (written beside it, then renamed over it). Read back, it is untrusted: its size is
// bounded, its tracks are those of a disc, each once, in order, each with its own file,
// and a file that is not wholly in this format is refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/workflow/SendRecord.h"

namespace qm::workflow {

inline constexpr char kSendRecordFileName[] = "envoi_du_rip.txt";
inline constexpr size_t kSendRecordMaxBytes = 1024 * 1024;

struct PisteSauvee {
  int numero_disque = 0;   // the track's number on the disc, from 1
  std::u16string fichier;  // its file's name in the folder: Track<numero_disque>.mp3
  std::u16string titre;
  PisteDuRip piste;
};

struct RipSauve {
  std::u16string artiste;
  std::u16string nom_album;
  std::u16string date_edition;
  std::u16string genre;
  std::vector<PisteSauvee> pistes;  // in disc order, as the grid shows them
  std::optional<CibleEnvoi> cible;
};

std::string EcrireRipSauve(const RipSauve& rip);
// Nothing, with the reason in `erreur`, unless the whole text is a record.
std::optional<RipSauve> LireRipSauve(std::string_view texte, std::u16string& erreur);

// Writes the record into `folder`; false, with the system's reason, when it could not.
bool EnregistrerRipSauve(const std::filesystem::path& folder, const RipSauve& rip,
                         std::u16string& erreur);
// Removes the record from `folder` (nothing is left to send).
void EffacerRipSauve(const std::filesystem::path& folder);
// The record of `folder`: nothing without one (erreur empty) or when it cannot be read
// (erreur says why).
std::optional<RipSauve> ChargerRipSauve(const std::filesystem::path& folder,
                                        std::u16string& erreur);

}  // namespace qm::workflow
