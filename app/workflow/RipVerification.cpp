/*
 * Checks a finished rip against the AccurateRip database and records the outcome.
 * PreparerVerification reads everything it needs from the drive and the config into one
 * VerificationDemandee: the disc id, the entry's URL, per-track checksums and retried sectors, and
 * a report without verdicts. The same request then goes to AnnoncerVerification, InterrogerBase
 * and AfficherVerification. InterrogerBase fetches the entry, rereads tracks at the offsets the
 * pressings point to, and may do second reads. AfficherVerification turns the answer into
 * per-track texts for the log, the grid, the status bar and the report, then may eject the disc
 * and learn the drive's offset.
 */
#include "app/workflow/RipVerification.h"

#include <cstdio>
#include <optional>
#include <system_error>

#include "app/workflow/RipWorkflow.h"
#include "app/workflow/VerdictTooltip.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"
#include "platform/ReadDamage.h"
#include "platform/audio.h"

namespace qm::workflow {
namespace {

using accuraterip::Accord;
using accuraterip::Verdict;

// Always eight lowercase hex digits, zero-padded; the ninth byte holds snprintf's terminator. For
// example, 0x1a2b gives "00001a2b".
std::string Hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

constexpr char16_t kPrefix[] = u"AccurateRip : ";

// What stands for every track's verdict when the base gave none; nothing when it
// answered, with the disc's entry or with its absence.
std::optional<std::u16string> SansVerdict(EtatBase etat) {
  switch (etat) {
    case EtatBase::kIllisible:
      return u"réponse de la base illisible, rip non vérifié";
    case EtatBase::kInjoignable:
      return u"base injoignable, rip non vérifié";
    case EtatBase::kAnnulee:
      return u"vérification annulée";
    case EtatBase::kTrouvee:
    case EtatBase::kAbsente:
      break;
  }
  // A found or absent disc falls through here, so each track gets its own verdict from VerdictDe.
  return std::nullopt;
}

// The status bar's summary, also logged when the base gave no entry.
std::u16string Resume(const std::optional<std::u16string>& sans_verdict, EtatBase etat,
                      size_t exact, size_t tracks) {
  // The checks run in order: no verdict, then disc absent, then the count. For example, 9 exact
  // tracks out of 12 give "AccurateRip : 9 piste(s) exacte(s) sur 12".
  if (sans_verdict) return kPrefix + *sans_verdict;
  // Two character arrays cannot be added, so the prefix is wrapped in a u16string first.
  if (etat == EtatBase::kAbsente) return std::u16string(kPrefix) + u"disque absent de la base";
  return kPrefix + text::DecodeUsAscii(std::to_string(exact)) + u" piste(s) exacte(s) sur " +
         text::DecodeUsAscii(std::to_string(tracks));
}

// The status bar keeps the rip's damage summary, when there is one, before the
// AccurateRip line that comes after it.
std::u16string AvecResumeDegats(const RipperState& s, const std::u16string& resume) {
  // Without damage the AccurateRip summary stands alone; otherwise it follows the damage summary
  // and a dash.
  if (s.pistes_endommagees.empty()) return resume;
  return ResumeDegats(s.pistes_endommagees, s.album_en_cours.liste_fichier_pistes.size()) + u" — " +
         resume;
}

// The damaged ranges and the sectors read only after retries of ripped track `i`.
std::vector<std::u16string> Degats(const RipperState& s, const VerificationDemandee& demande,
                                   size_t i) {
  std::vector<std::u16string> lines;
  for (const PisteEndommagee& piste : s.pistes_endommagees) {
    // Damage entries are matched by number against i + 1, the track's 1-based position among the
    // ripped tracks.
    if (piste.numero == static_cast<int>(i + 1)) lines.push_back(LigneDegats(piste, kToutes));
  }
  // relus is filled in step with sommes, so any i below sommes.size() is in range.
  if (demande.relus[i] > 0) lines.push_back(LigneRelus(static_cast<int>(i + 1), demande.relus[i]));
  return lines;
}

std::string Identifiant(uint32_t drive, DWORD kind) {
  const char* id = BASS_CD_GetID(drive, kind);
  // BASS gives null when it has no id, and building a std::string from null is undefined, so an
  // empty string is used instead.
  return id != nullptr ? id : "";
}

// What the record says of the rip before any verdict.
RapportRip PreparerRapport(const RipperState& s, const VerificationDemandee& demande) {
  RapportRip rapport;
  rapport.date = DateDuRapport();
  rapport.version = s.num_version_actuel;
  rapport.lecteur = demande.lecteur.vendeur;
  if (!demande.lecteur.modele.empty()) {
    // The space is added only between a vendor and a model. A model alone, say "X", gives "X".
    rapport.lecteur += (rapport.lecteur.empty() ? "" : " ") + demande.lecteur.modele;
  }
  // A drive index beyond the known letters leaves the path empty rather than reading out of range.
  if (demande.drive < s.list_drive_lettre.size()) {
    rapport.chemin_lecteur = s.list_drive_lettre[demande.drive];
  }
  rapport.lecteur_physique = demande.lecteur_physique;
  rapport.decalage_lecture = demande.decalage_lecture;
  rapport.cddb = Identifiant(demande.drive, BASS_CDID_CDDB);
  rapport.musicbrainz = Identifiant(demande.drive, BASS_CDID_MUSICBRAINZ);
  rapport.accuraterip = demande.disc;
  rapport.table = TableDuDisque(demande.drive);
  rapport.source = s.album_en_cours.source;
  rapport.album = s.album_en_cours.artiste + u" / " + s.album_en_cours.nom_album;
  rapport.encodeur = kEncoderCommandLine;
  const auto& files = s.album_en_cours.liste_fichier_pistes;
  // There is one report track per ripped track. The file and sector count are filled only when
  // their indices are in range, since pistes holds indices into the disc's table.
  for (size_t i = 0; i < demande.sommes.size(); ++i) {
    PisteDuRapport piste;
    piste.numero = static_cast<int>(i + 1);
    if (i < files.size()) piste.fichier = files[i];
    if (demande.pistes[i] < rapport.table.size()) {
      piste.secteurs = rapport.table[demande.pistes[i]].secteurs;
    }
    piste.sommes = demande.sommes[i];
    piste.degats = Degats(s, demande, i);
    rapport.pistes.push_back(std::move(piste));
  }
  return rapport;
}

// The record with these verdicts (and second reads), written and kept for the send.
void EcrireRapport(const WorkflowContext& ctx, const VerificationDemandee& demande,
                   const std::vector<std::u16string>& verdicts,
                   const std::vector<DeuxiemeLecture>& deuxiemes = {}) {
  RipperState& s = ctx.state;
  // The prepared record is copied on every call, so these verdicts replace earlier ones, such as
  // the placeholders, instead of mixing with them.
  RapportRip rapport = demande.rapport;
  // The loop is bounded by both sizes. An empty `deuxiemes` leaves every second read as prepared.
  for (size_t i = 0; i < rapport.pistes.size() && i < verdicts.size(); ++i) {
    rapport.pistes[i].verdict = verdicts[i];
    if (i < deuxiemes.size()) rapport.pistes[i].deuxieme_lecture = deuxiemes[i];
  }
  EcrireRapportRip(rapport, s.envoi, s.chem_temporaire, s.dossier_config, ctx.view);
  // The record is kept in the state after it is written, for the send.
  s.rapport_rip = std::move(rapport);
}

std::vector<accuraterip::V2Decales> RelireAuxDecalages(
    const VerificationDemandee& demande, const std::vector<accuraterip::Pressing>& pressages,
    const catalogue::CancelSignal& cancel) {
  // Each ripped track gets one map, left empty when the track has no checksums or no offset to
  // reread.
  std::vector<accuraterip::V2Decales> v2(demande.sommes.size());
  // The stop lambda lets each reread end early once the request is cancelled.
  const auto stop = [&cancel] { return cancel.IsCancelled(); };
  for (size_t i = 0; i < demande.sommes.size(); ++i) {
    if (!demande.sommes[i]) continue;
    for (const int32_t offset :
         accuraterip::DecalagesARelire(i, *demande.sommes[i], demande.disc, pressages)) {
      const auto read = platform::RelirePiste(demande.drive, demande.pistes[i], offset, stop);
      // A reread that fails or is stopped leaves that offset out of the map.
      if (read) v2[i][offset] = read->v2;
    }
  }
  return v2;
}

// The v2 checksums of track `i` read again at other offsets (none when none were).
accuraterip::V2Decales V2De(const ReponseBase& reponse, size_t i) {
  return i < reponse.v2_decales.size() ? reponse.v2_decales[i] : accuraterip::V2Decales();
}

// The offsets at which each verified track matches a pressing that proves something.
std::vector<std::set<int32_t>> Concordances(const VerificationDemandee& demande,
                                            const ReponseBase& reponse) {
  std::vector<std::set<int32_t>> offsets;
  for (size_t i = 0; i < demande.sommes.size(); ++i) {
    // Tracks without checksums are skipped, so entries in the result line up with ripped tracks
    // only when every track has checksums.
    if (!demande.sommes[i]) continue;
    offsets.push_back(accuraterip::DecalagesConcordants(i, *demande.sommes[i], demande.disc,
                                                        *reponse.pressages, V2De(reponse, i)));
  }
  return offsets;
}

std::string IdDisque(const platform::AccurateRipDiscId& disc) {
  return Hex(disc.id1) + "-" + Hex(disc.id2) + "-" + Hex(disc.cddb);
}

// The request alone: the entry, its absence, or why there is none.
ReponseBase DemanderEntree(const VerificationDemandee& demande, const catalogue::CancelSignal& cancel) {
  const catalogue::HttpReply reply =
      catalogue::GetOnce(demande.adresse, demande.config_ini, accuraterip::kMaxEntryBytes, cancel);
  // Cancellation is checked first, so a cancelled request is never reported as unreachable. A 404
  // means the disc is absent; any other failure or status counts as unreachable.
  if (reply.outcome == catalogue::HttpOutcome::kCancelled) return {EtatBase::kAnnulee, {}, {}, {}};
  if (reply.status == 404) return {EtatBase::kAbsente, {}, {}, {}};
  if (reply.outcome != catalogue::HttpOutcome::kAnswered || reply.status != 200) {
    return {EtatBase::kInjoignable, {}, {}, {}};
  }
  auto pressages = accuraterip::LirePressages(reply.body);
  // A 200 whose body cannot be parsed counts as unreadable, not as absent.
  if (!pressages) return {EtatBase::kIllisible, {}, {}, {}};
  return {EtatBase::kTrouvee, std::move(pressages), {}, {}};
}

accuraterip::Verdict VerdictDe(const VerificationDemandee& demande, const ReponseBase& reponse, size_t i) {
  return accuraterip::VerdictPiste(i, demande.sommes[i], demande.disc, reponse.pressages, V2De(reponse, i));
}

}  // namespace

std::optional<VerificationDemandee> PreparerVerification(const RipperState& state, int drive) {
  // Without a drive or an AccurateRip id there is nothing to verify.
  if (drive < 0) return std::nullopt;
  const auto disc = platform::IdentifiantAccurateRip(static_cast<uint32_t>(drive));
  if (!disc) return std::nullopt;
  VerificationDemandee demande;
  demande.disc = *disc;
  demande.config_ini = state.ConfigIni();
  const std::string base = IniFile::Load(demande.config_ini)
                               .ReadString("Param", "serveur_accuraterip", accuraterip::kDefaultServer);
  demande.adresse = accuraterip::AdresseEntree(base, *disc);
  demande.drive = static_cast<uint32_t>(drive);
  demande.lecteur_physique = platform::LecteurPhysique(demande.drive);
  BASS_CD_INFO info{};
  // Vendor and product are filled only when BASS reports the drive; otherwise the model stays
  // default.
  if (BASS_CD_GetInfo(demande.drive, &info)) demande.lecteur = {info.vendor, info.product};
  const IniFile config = IniFile::Load(demande.config_ini);
  demande.decalage_lecture = config.ReadInteger("Param", "decalage_lecture", 0);
  demande.double_lecture = DoubleLectureActive(demande.config_ini, drive);
  const std::vector<uint32_t> audio = platform::PistesAudio(demande.drive);
  // The loop pairs the i-th ripped file with the i-th audio track and stops at the shorter list.
  // This keeps pistes, sommes and relus the same length.
  for (size_t i = 0; i < state.album_en_cours.liste_fichier_pistes.size() && i < audio.size(); ++i) {
    demande.pistes.push_back(audio[i]);
    demande.sommes.push_back(platform::ChecksumsPiste(demande.drive, audio[i]));
    demande.relus.push_back(platform::SecteursIllisibles(demande.drive, audio[i]).retried);
  }
  // The report is built last because PreparerRapport reads the fields set above.
  demande.rapport = PreparerRapport(state, demande);
  return demande;
}

ReponseBase InterrogerBase(const VerificationDemandee& demande,
                           const catalogue::CancelSignal& cancel) {
  ReponseBase reponse = DemanderEntree(demande, cancel);
  // Rereading at other offsets needs pressings, so it happens only when the entry was found.
  if (reponse.etat == EtatBase::kTrouvee) {
    reponse.v2_decales = RelireAuxDecalages(demande, *reponse.pressages, cancel);
  }
  // Second reads run for every outcome except cancellation, including an absent or unreachable
  // base.
  if (demande.double_lecture && reponse.etat != EtatBase::kAnnulee) {
    std::vector<bool> exact;
    for (size_t i = 0; i < demande.sommes.size(); ++i) {
      // A track counts as exact only when its verdict's agreement is kExacte; every other track is
      // read again.
      exact.push_back(VerdictDe(demande, reponse, i).accord == accuraterip::Accord::kExacte);
    }
    reponse.deuxieme_lecture = RelireNonConfirmees(demande.drive, demande.pistes, demande.sommes, exact,
                                                   [&cancel] { return cancel.IsCancelled(); });
  }
  return reponse;
}

void AnnoncerVerification(const WorkflowContext& ctx, const VerificationDemandee& demande) {
  ctx.view.ajouter_log(u"AccurateRip : demande " + text::DecodeUtf8(demande.adresse));
  // Each track gets a placeholder verdict, so the report exists while the answer is awaited.
  EcrireRapport(ctx, demande,
                std::vector<std::u16string>(demande.sommes.size(), u"vérification en cours"));
}

void AfficherVerification(const WorkflowContext& ctx, const VerificationDemandee& demande,
                          const ReponseBase& reponse) {
  const std::optional<std::u16string> sans_verdict = SansVerdict(reponse.etat);
  std::vector<std::u16string> texts;
  size_t exact = 0;
  for (size_t i = 0; i < demande.sommes.size(); ++i) {
    std::u16string explication;
    if (sans_verdict) {
      // With no verdict from the base, every track gets the same text.
      texts.push_back(*sans_verdict);
      explication = ExplicationSansVerdict(reponse.etat);
    } else {
      const Verdict verdict = VerdictDe(demande, reponse, i);
      // The bool adds 1 for each exact track.
      exact += verdict.accord == Accord::kExacte;
      texts.push_back(verdict.Texte());
      explication = ExplicationVerdict(verdict);
    }
    if (i < reponse.deuxieme_lecture.size() && reponse.deuxieme_lecture[i] != DeuxiemeLecture::kAucune) {
      // The second read's outcome is appended to both the short text and the tooltip explanation.
      texts.back() += u", " + TexteDeuxiemeLecture(reponse.deuxieme_lecture[i]);
      explication += u' ';
      explication += ExplicationDeuxiemeLecture(reponse.deuxieme_lecture[i]);
    }
    // Each track's line whenever it says more than the summary: a verdict, the disc
    // found in the base or not, or the outcome of a second read.
    if (!sans_verdict ||
        (i < reponse.deuxieme_lecture.size() && reponse.deuxieme_lecture[i] != DeuxiemeLecture::kAucune)) {
      ctx.view.ajouter_log(std::u16string(kPrefix) + u"piste " +
                           text::DecodeUsAscii(std::to_string(i + 1)) + u" : " + texts.back());
    }
    // Grid rows are numbered from 1, in ripped-track order.
    ctx.view.SetVerdictPiste(static_cast<int>(i + 1), texts.back(), explication);
  }
  const std::u16string resume = Resume(sans_verdict, reponse.etat, exact, texts.size());
  // A found disc already logged a line per track, so the summary is logged only in the other
  // cases.
  if (reponse.etat != EtatBase::kTrouvee) ctx.view.ajouter_log(resume);
  ctx.view.SetStatusText(AvecResumeDegats(ctx.state, resume));
  // The report is written again, replacing the placeholders with these texts and second reads.
  EcrireRapport(ctx, demande, texts, reponse.deuxieme_lecture);
  // The disc stayed in the drive for its second read.
  if (demande.double_lecture && reponse.etat != EtatBase::kAnnulee) EjecterSiDemande(ctx);
  // Offset learning needs pressings and a physical drive. It is given the read offset the rip used
  // and the offsets at which the tracks matched.
  if (reponse.etat == EtatBase::kTrouvee && demande.lecteur_physique) {
    ApprendreDecalage(ctx.view, ctx.dialogs, demande.config_ini, demande.lecteur, IdDisque(demande.disc),
                      DecalagesDuDisque(Concordances(demande, reponse), demande.decalage_lecture),
                      demande.decalage_lecture);
  }
}

}  // namespace qm::workflow
