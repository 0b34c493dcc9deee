// Whether the program can write into one of its folders (the program folder, where the
// marker file of a failing request goes; the temporary folder, where the rip writes
// its tracks), checked by writing a file there: permissions alone do not tell a
// read-only file system or a full disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qm::workflow {

// What the program writes into each of its folders, for the message.
inline constexpr char16_t kUsageDossierProgramme[] =
    u"le Ripper y écrit le fichier requete_en_cours.txt tant qu'un serveur ne répond pas";
inline constexpr char16_t kUsageDossierTemporaire[] = u"le rip y écrit les pistes du disque";

// Nothing when a file can be written into `folder`; else the message naming the folder,
// the cause and `usage`.
std::optional<std::u16string> DossierNonInscriptible(const std::filesystem::path& folder,
                                                     std::u16string_view usage);

}  // namespace qm::workflow
