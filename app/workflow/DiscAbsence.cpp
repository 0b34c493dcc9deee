/*
 * Builds the message explaining why a scan has no disc to look up, or nothing when an
 * identification was read. The range check runs first, so the platform's image-sheet check only
 * ever gets a valid drive number; a refusal from it takes priority over the generic
 * no-readable-disc message.
 */
#include "app/workflow/DiscAbsence.h"

#include "common/TextCodec.h"
#include "platform/DiscRefusal.h"

namespace qm::workflow {

std::optional<std::u16string> RaisonSansDisque(const std::vector<std::string>& drives, int drive,
                                               const std::string& identification) {
  // Any non-empty identification means there is a disc, whatever the drive index.
  if (!identification.empty()) return std::nullopt;
  // This covers -1 (no selection) as well as an empty list: with no drives, every index fails this
  // check.
  if (drive < 0 || static_cast<size_t>(drive) >= drives.size()) return kScanWithoutDriveMessage;
  // Paths are bytes; those that are not UTF-8 show as U+FFFD, the text is for reading.
  const std::u16string path = text::DecodeUtf8(drives[static_cast<size_t>(drive)]);
  // An empty refusal means the drive is not a refused image, so the generic message follows.
  const std::string refusal = platform::RefusFeuilleImage(static_cast<uint32_t>(drive));
  if (!refusal.empty()) {
    return u"L'image de disque " + path + u" est refusée : " + text::DecodeUtf8(refusal) +
           u".\r\nCorrigez sa feuille (CUE ou TOC) ou ses fichiers de données, puis cliquez à "
           u"nouveau sur \"1> Scanner le CD\".";
  }
  return u"Aucun disque lisible dans le lecteur " + path +
         u" : insérez un CD audio, puis cliquez à nouveau sur \"1> Scanner le CD\".";
}

}  // namespace qm::workflow
