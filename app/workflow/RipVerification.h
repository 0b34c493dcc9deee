// The proof of a rip: after a complete rip, each track's AccurateRip checksums are
// compared with the AccurateRip database. The database is asked once, off the window's
// thread (InterrogerBase touches no window), so a slow or missing answer never holds the
// send back; the verdicts then go to the log, the grid's third column, the status bar and
// the rip's record (RipReport.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/accuraterip/AccurateRipEntry.h"
#include "app/catalogue/HttpClient.h"
#include "app/workflow/DriveOffsetLearning.h"
#include "app/workflow/RipReport.h"
#include "app/workflow/SecondRead.h"
#include "app/workflow/WorkflowContext.h"

namespace qm::workflow {

struct VerificationDemandee {
  uint32_t drive = 0;
  platform::AccurateRipDiscId disc;
  std::string adresse;  // the database entry's URL
  std::vector<uint32_t> pistes;  // the audio tracks ripped, numbered from 0 among all the disc's
  std::vector<std::optional<platform::TrackChecksums>> sommes;  // per ripped track
  std::vector<uint32_t> relus;  // per ripped track: sectors read only after failed attempts
  std::filesystem::path config_ini;
  // A physical drive: what the disc says of its read offset is learnt.
  bool lecteur_physique = false;
  ModeleLecteur lecteur;
  int32_t decalage_lecture = 0;  // the read offset the rip used
  bool double_lecture = false;   // a physical drive and double_lecture set: see SecondRead.h
  RapportRip rapport;            // the record of the rip, before its verdicts
};

enum class EtatBase { kTrouvee, kAbsente, kIllisible, kInjoignable, kAnnulee };

struct ReponseBase {
  EtatBase etat = EtatBase::kInjoignable;
  std::optional<std::vector<accuraterip::Pressing>> pressages;
  // Per ripped track, the v2 checksums at the offsets where the entry points, read again.
  std::vector<accuraterip::V2Decales> v2_decales;
  // Per ripped track, the second read of a track no pressing confirms.
  std::vector<DeuxiemeLecture> deuxieme_lecture;
};

// What to ask after a complete rip from `drive`; nothing when the disc has no audio.
std::optional<VerificationDemandee> PreparerVerification(const RipperState& state, int drive);

// One request to the database (through the configured proxy), ended early by `cancel`;
// then, for each track whose pressings point at an offset other than the read's, the
// track read again there for its v2 checksum; then, with `double_lecture`, the second
// read of every track that is not exact.
ReponseBase InterrogerBase(const VerificationDemandee& demande,
                           const catalogue::CancelSignal& cancel);

// Before the answer: the request in the log and the report with the checksums.
void AnnoncerVerification(const WorkflowContext& ctx, const VerificationDemandee& demande);

// The answer: verdicts in the log, the grid and the status bar; the report rewritten;
// on a physical drive, what the disc says of the drive's read offset learnt.
void AfficherVerification(const WorkflowContext& ctx, const VerificationDemandee& demande,
                          const ReponseBase& reponse);

}  // namespace qm::workflow
