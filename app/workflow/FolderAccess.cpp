#include "app/workflow/FolderAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/TextCodec.h"
#include "common/UniqueFd.h"

namespace qm::workflow {
namespace {

std::u16string Cause(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return u"droits insuffisants";
    case EROFS: return u"système de fichiers en lecture seule";
    case ENOSPC:
    case EDQUOT: return u"disque plein";
    case ENOENT:
    case ENOTDIR: return u"dossier absent";
    default: return text::DecodeUtf8(std::strerror(error));
  }
}

// The errno of writing a byte into a new hidden file of `folder` (0: it worked); the
// file goes at once. Hidden: the emptying of the temporary folder leaves such names.
int EssaiEcriture(const std::filesystem::path& folder) {
  std::string name = (folder / ".qm-essai-ecriture-XXXXXX").string();
  const UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return errno;
  const int error = write(fd.get(), "q", 1) == 1 ? 0 : (errno != 0 ? errno : ENOSPC);
  unlink(name.c_str());
  return error;
}

}  // namespace

std::optional<std::u16string> DossierNonInscriptible(const std::filesystem::path& folder,
                                                     std::u16string_view usage) {
  const int error = EssaiEcriture(folder);
  if (error == 0) return std::nullopt;
  return u"Le dossier " + text::DecodeUtf8(folder.string()) + u" n'est pas accessible en écriture (" +
         Cause(error) + u") : " + std::u16string(usage) +
         u".\r\nDonnez au Ripper le droit d'y écrire, ou choisissez un autre dossier avec la "
         u"variable QM_RIPPER_HOME.";
}

}  // namespace qm::workflow
