#include "app/workflow/RipWorkflow.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/DiscGrabDefs.h"
#include "app/workflow/ActivityGuard.h"
#include "app/workflow/AudioSession.h"
#include "app/workflow/FolderAccess.h"
#include "app/workflow/RipEndStatus.h"
#include "app/workflow/RipProgress.h"
#include "app/workflow/RipSpace.h"
#include "app/workflow/RipVerification.h"
#include "app/workflow/SecondRead.h"
#include "app/workflow/SendWorkflow.h"
#include "app/workflow/TrackFileCheck.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"
#include "platform/AccurateRip.h"
#include "platform/CdTray.h"
#include "platform/ReadDamage.h"
#include "platform/audio.h"

namespace qm::workflow {
namespace {

// Retries per sector of a physical drive (key essais_lecture of config.ini).
constexpr int32_t kDefaultReadRetries = 20;

// Bytes of CD audio per second: 44100 stereo 16-bit samples.
constexpr double kOctetsParSeconde = 44100.0 * 4;

// The running rip as the window shows it: the rows' states and the status bar's text.
struct RipEnCours {
  const WorkflowContext& ctx;
  SuiviRip suivi;
  std::chrono::steady_clock::time_point debut = std::chrono::steady_clock::now();
  bool plus_de_place = false;  // the temporary folder filled up: the rip was ended
};

// The engine's progress callback carries no context of ours, and one rip runs at a time.
RipEnCours* g_rip = nullptr;

void MontrerEtats(WindowView& view, const std::vector<ChangementLigne>& changes) {
  for (const ChangementLigne& change : changes) {
    view.SetVerdictPiste(change.ligne, TexteEtatLigne(change.etat), ExplicationEtatLigne(change.etat));
  }
}

// Once the stop is asked, the engine's last figures (100 and 100 as it returns) are not
// shown: the bars stay where the rip stopped.
// A temporary folder that fills up ends the rip at once: the encoder cannot write the
// track under way, and every later track would fail the same way.
void DG_STDCALL progression_rip(TDiscGrabHandle ripper, uint32_t Progress, uint32_t TotalProgress) {
  if (g_rip == nullptr || g_rip->ctx.state.bool_stop || g_rip->plus_de_place) return;
  if (DossierPlein(g_rip->ctx.state.chem_temporaire)) {
    g_rip->plus_de_place = true;
    DiscGrabDefs::DiscGrab_StopRipp(ripper);
    return;
  }
  WindowView& view = g_rip->ctx.view;
  view.SetRipProgress(Progress, TotalProgress);
  const std::chrono::duration<double> ecoule = std::chrono::steady_clock::now() - g_rip->debut;
  MontrerEtats(view, g_rip->suivi.Avancer(Progress, TotalProgress, ecoule.count()));
  if (g_rip->suivi.Lignes() > 0) view.SetStatusText(g_rip->suivi.Texte());
}

// What the progress follows: every track handed to the engine (count of them), the
// audio ones with their rows as the grid shows them.
std::vector<PisteSuivie> PistesSuivies(const WorkflowContext& ctx, int32_t count) {
  const cddb::Album& album = ctx.state.album_en_cours;
  const int drive = ctx.view.SelectedDrive();
  std::vector<PisteSuivie> pistes;
  for (int n = 1; n <= count; ++n) {
    const DWORD bytes = BASS_CD_GetTrackLength(static_cast<DWORD>(drive), static_cast<DWORD>(n - 1));
    PisteSuivie piste;
    piste.secondes = bytes == DWORD(-1) ? 0 : bytes / kOctetsParSeconde;
    const auto audio = std::find(album.numeros_pistes.begin(), album.numeros_pistes.end(), n);
    if (audio != album.numeros_pistes.end()) {
      piste.ligne = static_cast<int>(audio - album.numeros_pistes.begin()) + 1;
      piste.titre = ctx.view.GridTitle(piste.ligne);
    }
    pistes.push_back(std::move(piste));
  }
  return pistes;
}

// The grid's rows of the tracks about to be ripped, all "à ripper", titles fixed.
void MontrerLignesARipper(const WorkflowContext& ctx, const cddb::Album& album) {
  GrilleDePistes grid = afficher_liste_pistes(album, 1);
  grid.titres_modifiables = false;
  ctx.view.ShowGrid(grid);
  for (int row = 1; row < grid.row_count; ++row) {
    MontrerEtats(ctx.view, {{row, EtatLigneRip::kARipper}});
  }
}

TDiscGrabParams RipParams(int drive, const std::u16string& album_file) {
  TDiscGrabParams params{};
  params.Drive = static_cast<uint32_t>(drive < 0 ? 0 : drive);
  params.AlbumMode = 0;
  params.FileName = album_file.c_str();
  params.EncFormat = 2;
  params.EncCmdLine = kEncoderCommandLine;
  params.EncoderPriority = 32;  // NORMAL_PRIORITY_CLASS
  return params;
}

// The ripper object of one click, freed with the audio layer however the click ends.
class RipperObject {
 public:
  explicit RipperObject(RipperState& state) : state_(state) {
    state_.handle_ripper = DiscGrabDefs::DiscGrab_Create();
  }
  ~RipperObject() {
    g_rip = nullptr;
    DiscGrabDefs::DiscGrab_Free(state_.handle_ripper);
    state_.handle_ripper = nullptr;
    BASS_Free();
  }
  RipperObject(const RipperObject&) = delete;
  RipperObject& operator=(const RipperObject&) = delete;

 private:
  RipperState& state_;
};

// The engine takes one file name per track of the disc, and skips data tracks; only
// audio tracks are listed for the grid and the send, a data track named once in the log.
// The count of tracks handed to the engine.
int32_t AddTracks(const WorkflowContext& ctx) {
  cddb::Album& album = ctx.state.album_en_cours;
  DiscGrabDefs::DiscGrab_ClearTracks(ctx.state.handle_ripper);
  album.liste_fichier_pistes.clear();
  album.numeros_pistes.clear();
  const int drive = ctx.view.SelectedDrive();
  const int32_t count = drive >= 0 ? BASS_CD_GetTracks(static_cast<DWORD>(drive)) : -1;
  const std::vector<uint32_t> audio =
      drive >= 0 ? platform::PistesAudio(static_cast<uint32_t>(drive)) : std::vector<uint32_t>();
  for (int n = 1; n <= count; ++n) {
    const std::u16string path = CheminPiste(ctx.state.chem_temporaire, n);
    // An earlier rip's file goes first, so that a track this rip cannot read is seen
    // missing afterwards instead of being sent as another rip's.
    std::error_code ignored;
    std::filesystem::remove(text::EncodeUtf8(path), ignored);
    DiscGrabDefs::DiscGrab_AddTracks(ctx.state.handle_ripper, path.c_str());
    if (std::find(audio.begin(), audio.end(), static_cast<uint32_t>(n - 1)) == audio.end()) {
      ctx.view.ajouter_log(u"Piste " + text::DecodeUsAscii(std::to_string(n)) +
                           u" : piste de données, non extraite");
      continue;
    }
    ctx.view.ajouter_log(path);
    album.liste_fichier_pistes.push_back(path);
    album.numeros_pistes.push_back(n);
  }
  return std::max(count, 0);
}

// The tracks that could not be read whole: a log line each, their rows marked, and a
// summary in the status bar.
void ReportDamage(const WorkflowContext& ctx) {
  const auto& damaged = ctx.state.pistes_endommagees;
  if (damaged.empty()) return;
  for (const PisteEndommagee& piste : damaged) {
    ctx.view.ajouter_log(LigneDegats(piste));
    ctx.view.MarquerPisteEndommagee(piste.numero, PlagesEnTemps(piste));
  }
  ctx.view.SetStatusText(ResumeDegats(damaged, ctx.state.album_en_cours.liste_fichier_pistes.size()));
}

// The rows of a rip whose track made no file (or an empty one: the disc or its image
// went away, the drive failed, the encoder could not start or write) and those whose
// file lacks the track's end.
struct BilanFichiers {
  std::vector<int> absents;
  std::vector<int> incompletes;
};

// The tracks that made no usable file, absent or cut short, in disc order.
std::vector<int> SansFichier(const BilanFichiers& bilan) {
  std::vector<int> rows = bilan.absents;
  rows.insert(rows.end(), bilan.incompletes.begin(), bilan.incompletes.end());
  std::sort(rows.begin(), rows.end());
  return rows;
}

BilanFichiers ExaminerFichiers(const WorkflowContext& ctx) {
  BilanFichiers bilan;
  const cddb::Album& album = ctx.state.album_en_cours;
  const auto drive = static_cast<DWORD>(std::max(ctx.view.SelectedDrive(), 0));
  for (size_t i = 0; i < album.liste_fichier_pistes.size(); ++i) {
    const int n =
        i < album.numeros_pistes.size() ? album.numeros_pistes[i] : static_cast<int>(i + 1);
    const DWORD bytes = BASS_CD_GetTrackLength(drive, static_cast<DWORD>(n - 1));
    const uint64_t samples = bytes == DWORD(-1) ? 0 : bytes / 4;
    const int row = static_cast<int>(i + 1);
    switch (ExaminerFichierPiste(text::EncodeUtf8(album.liste_fichier_pistes[i]), samples)) {
      case FichierPiste::kAbsent:
        bilan.absents.push_back(row);
        break;
      case FichierPiste::kIncomplet:
        bilan.incompletes.push_back(row);
        break;
      case FichierPiste::kEntier:
        break;
    }
  }
  return bilan;
}

bool Contient(const std::vector<int>& rows, int row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Bytes of the file at `path`, 0 when there is none.
uint64_t TailleFichier(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Before anything of an earlier rip is touched: the room the disc needs against the
// room free in the temporary folder (an earlier rip's track files, about to be
// replaced, count as free). Too little asks the operator, whose default is not to rip.
bool PlaceAcceptee(const WorkflowContext& ctx) {
  const int drive = ctx.view.SelectedDrive();
  if (drive < 0) return true;
  const std::filesystem::path& temp = ctx.state.chem_temporaire;
  double secondes = 0;
  size_t pistes = 0;
  uint64_t remplaces = 0;
  for (const uint32_t index : platform::PistesAudio(static_cast<uint32_t>(drive))) {
    const DWORD bytes = BASS_CD_GetTrackLength(static_cast<DWORD>(drive), index);
    if (bytes != DWORD(-1)) secondes += bytes / kOctetsParSeconde;
    ++pistes;
    remplaces += TailleFichier(text::EncodeUtf8(CheminPiste(temp, static_cast<int>(index) + 1)));
  }
  const std::optional<uint64_t> libre = PlaceLibre(temp);
  if (!libre || pistes == 0) return true;
  const uint64_t necessaire =
      PlaceNecessaire(secondes, pistes, TailleFichier(CheminJaquette(ctx.state)));
  const uint64_t disponible = *libre + remplaces;
  if (disponible >= necessaire) return true;
  const std::u16string question = QuestionPlaceInsuffisante(temp, necessaire, disponible);
  ctx.view.ajouter_log(question);
  if (ctx.dialogs.Confirm(question)) return true;
  ctx.view.ajouter_log(u"Rip non lancé : place insuffisante dans le dossier temporaire.");
  return false;
}

// A log line for each track cut short, and one message naming them all.
void ReportIncomplete(const WorkflowContext& ctx, const std::vector<int>& incompletes) {
  if (incompletes.empty()) return;
  for (const int n : incompletes) {
    ctx.view.ajouter_log(u"Piste " + text::DecodeUsAscii(std::to_string(n)) +
                         u" : incomplète, son fichier s'arrête avant la fin de la piste");
  }
  ctx.dialogs.ShowMessage(MessagePistesIncompletes(incompletes));
}

// A log line for each track that could not be read, and one message naming them all.
void ReportUnreadable(const WorkflowContext& ctx, const std::vector<int>& unreadable) {
  const size_t tracks = ctx.state.album_en_cours.liste_fichier_pistes.size();
  if (tracks == 0) {
    ctx.view.ajouter_log(kAucunePisteLue);
    ctx.dialogs.ShowMessage(kAucunePisteLue);
    return;
  }
  if (unreadable.empty()) return;
  for (const int n : unreadable) {
    ctx.view.ajouter_log(u"Piste " + text::DecodeUsAscii(std::to_string(n)) +
                         u" : illisible, aucun fichier n'a été produit");
  }
  ctx.dialogs.ShowMessage(MessagePistesIllisibles(unreadable, tracks));
}

// Encoders at work side by side (key encodeurs_paralleles, 0 = one per core); a
// negative value counts as 0.
void SetParallelEncoders(TDiscGrabHandle ripper, const IniFile& config) {
  if (DiscGrabDefs::DiscGrab_SetParallelEncoders == nullptr) return;
  const int32_t count = config.ReadInteger("Param", "encodeurs_paralleles", 0);
  DiscGrabDefs::DiscGrab_SetParallelEncoders(ripper, static_cast<uint32_t>(std::max(count, 0)));
}

// A stopped rip says so, with the track it stopped in; its rows keep their states.
void MontrerInterruption(const WorkflowContext& ctx, SuiviRip& suivi) {
  MontrerEtats(ctx.view, suivi.Interrompre());
  ctx.view.SetStatusText(suivi.TexteInterrompu());
}

// The rows whose track made a whole file are ripped, until their verdicts; those cut
// short say so.
void MontrerLignesRipees(const WorkflowContext& ctx, const BilanFichiers& bilan) {
  const size_t tracks = ctx.state.album_en_cours.liste_fichier_pistes.size();
  for (int row = 1; static_cast<size_t>(row) <= tracks; ++row) {
    if (Contient(bilan.absents, row)) continue;
    MontrerEtats(ctx.view, {{row, Contient(bilan.incompletes, row) ? EtatLigneRip::kIncomplete
                                                                   : EtatLigneRip::kRipee}});
  }
}

// A rip that ran out of room in the temporary folder: the tracks cut short and those
// not ripped are named, and nothing of it is offered for sending; the rip can be
// started again once there is room.
void FinirSansPlace(const WorkflowContext& ctx, const BilanFichiers& bilan) {
  ctx.view.SetRipButtonEnabled(true);
  MontrerLignesRipees(ctx, bilan);
  for (const int row : bilan.absents) MontrerEtats(ctx.view, {{row, EtatLigneRip::kARipper}});
  for (const int n : bilan.incompletes) {
    ctx.view.ajouter_log(u"Piste " + text::DecodeUsAscii(std::to_string(n)) +
                         u" : incomplète, coupée faute de place dans le dossier temporaire");
  }
  const std::u16string message =
      MessagePlusDePlace(ctx.state.chem_temporaire, bilan.incompletes, bilan.absents);
  ctx.view.ajouter_log(message);
  ctx.view.SetStatusText(u"Plus de place dans le dossier temporaire : rip arrêté.");
  ctx.dialogs.ShowMessage(message);
}

// True when the rip ran to its end and holds tracks to check.
bool EndRip(const WorkflowContext& ctx, RipEnCours& rip) {
  SuiviRip& suivi = rip.suivi;
  RipperState& s = ctx.state;
  ctx.view.SetBusyCursor(false);
  ctx.view.SetRipStopEnabled(false);
  ctx.view.ajouter_log(u"Fin scan CD");
  s.bool_scan_en_cours = false;
  ctx.view.ShowRipPanel(false);
  ctx.view.SetRipButtonEnabled(s.bool_stop);
  if (s.bool_stop) {
    MontrerInterruption(ctx, suivi);
    return false;
  }
  const BilanFichiers bilan = ExaminerFichiers(ctx);
  const bool sans_fichier = !bilan.absents.empty() || !bilan.incompletes.empty();
  if (rip.plus_de_place || (sans_fichier && DossierPlein(s.chem_temporaire))) {
    FinirSansPlace(ctx, bilan);
    return false;
  }
  ctx.view.ShowGrid(afficher_liste_pistes(s.album_en_cours, ctx.view.GridRowCount()));
  s.envoi.Commencer(s.album_en_cours.liste_fichier_pistes.size(), bilan.absents, bilan.incompletes);
  // Only tracks of this rip can be sent, and only when there is one to send.
  ctx.view.SetSendButtonEnabled(!s.envoi.AEnvoyer().empty());
  MontrerLignesRipees(ctx, bilan);
  ctx.view.SetStatusText(TexteRipTermine({suivi.Durees(), SansFichier(bilan), suivi.Ecoule()}));
  AfficherEtatsEnvoi(ctx);
  ReportDamage(ctx);
  if (!DoubleLectureActive(s.ConfigIni(), ctx.view.SelectedDrive())) EjecterSiDemande(ctx);
  ReportUnreadable(ctx, bilan.absents);
  ReportIncomplete(ctx, bilan.incompletes);
  return true;
}

}  // namespace

std::u16string CheminPiste(const std::filesystem::path& chem_temporaire, int n) {
  return text::DecodeUtf8((chem_temporaire / ("Track" + std::to_string(n) + ".mp3")).string());
}

void MontrerPistesDuDisque(const WorkflowContext& ctx) {
  const int drive = ctx.view.SelectedDrive();
  if (drive < 0) return;
  cddb::Album album = ctx.state.album_en_cours;
  album.liste_fichier_pistes.clear();
  album.numeros_pistes.clear();
  for (const uint32_t index : platform::PistesAudio(static_cast<uint32_t>(drive))) {
    const int n = static_cast<int>(index) + 1;
    album.liste_fichier_pistes.push_back(CheminPiste(ctx.state.chem_temporaire, n));
    album.numeros_pistes.push_back(n);
  }
  if (!album.liste_fichier_pistes.empty()) MontrerLignesARipper(ctx, album);
}

std::u16string MessagePistesIllisibles(const std::vector<int>& unreadable, size_t tracks) {
  return u"Le rip est terminé, mais " + text::DecodeUsAscii(std::to_string(unreadable.size())) +
         u" piste(s) sur " + text::DecodeUsAscii(std::to_string(tracks)) +
         u" n'ont pas pu être lues (disque retiré, image absente ou lecteur défaillant) : pistes " +
         ListeNumeros(unreadable) + u".\r\nElles ne seront pas envoyées ; rippez à nouveau le CD "
         u"pour les obtenir.";
}

bool btn_rip_cdClick(const WorkflowContext& ctx, void* window) {
  const Occupation occupation(ctx, Activite::kRip);
  if (!occupation) return false;
  if (!DiscGrabDefs::DiscGrabLoaded) {
    ctx.dialogs.ShowMessage(kEngineMissingMessage);
    ctx.view.TerminateApplication();
    return false;
  }
  if (const auto refus = DossierNonInscriptible(ctx.state.chem_temporaire, kUsageDossierTemporaire)) {
    ctx.dialogs.ShowMessage(*refus);
    return false;
  }
  RipperState& s = ctx.state;
  if (!PlaceAcceptee(ctx)) return false;
  // The files of an earlier rip are about to be replaced: none of them can be sent, and
  // the answer of their AccurateRip check, like their report, no longer belongs to
  // anything shown.
  ctx.view.AnnulerVerification();
  std::error_code ignored;
  std::filesystem::remove(s.chem_temporaire / text::EncodeUtf8(kReportFileName), ignored);
  s.rapport_rip.reset();
  ++s.numero_rip;
  s.envoi.Oublier();
  ctx.view.SetSendButtonEnabled(false);
  initialiser_audio(ctx.dialogs, window);
  RipperObject ripper(s);
  ctx.view.SetRipProgress(0, 0);
  ctx.view.ShowRipPanel(true);
  s.bool_scan_en_cours = true;
  s.bool_stop = false;
  ctx.view.ajouter_log(u"Début scan CD");
  ctx.view.ajouter_log(u"Liste des pistes à scanner");
  ctx.view.SetRipButtonEnabled(false);
  ctx.view.SetRipStopEnabled(true);
  ctx.view.SetBusyCursor(true);

  // The album-mode output, inside the temporary folder (track mode never writes it).
  const std::u16string album_file = text::DecodeUtf8((s.chem_temporaire / "sortie.mp3").string());
  DiscGrabDefs::DiscGrab_SetParams(s.handle_ripper, RipParams(ctx.view.SelectedDrive(), album_file));
  DiscGrabDefs::DiscGrab_SetProgressCallback(s.handle_ripper, progression_rip);
  const int32_t count = AddTracks(ctx);
  MontrerLignesARipper(ctx, s.album_en_cours);
  RipEnCours rip{ctx, SuiviRip(PistesSuivies(ctx, count))};
  if (rip.suivi.Lignes() > 0) ctx.view.SetStatusText(rip.suivi.Texte());
  g_rip = &rip;
  ctx.view.ajouter_log(u"Scan des pistes en cours veuillez patienter.");
  s.pistes_endommagees.clear();
  const IniFile config = IniFile::Load(s.ConfigIni());
  platform::SetReadRetries(config.ReadInteger("Param", "essais_lecture", kDefaultReadRetries));
  platform::SetReadOffset(config.ReadInteger("Param", "decalage_lecture", 0));
  SetParallelEncoders(s.handle_ripper, config);
  DiscGrabDefs::DiscGrab_Ripp(s.handle_ripper);
  s.pistes_endommagees = LireDegats(static_cast<uint32_t>(std::max(ctx.view.SelectedDrive(), 0)),
                                    s.album_en_cours.numeros_pistes);
  return EndRip(ctx, rip);
}

void EjecterSiDemande(const WorkflowContext& ctx) {
  const int drive = ctx.view.SelectedDrive();
  const auto& letters = ctx.state.list_drive_lettre;
  if (ctx.view.EjectAtEnd() && drive >= 0 && static_cast<size_t>(drive) < letters.size()) {
    platform::OpenCdTray(letters[static_cast<size_t>(drive)]);
  }
}

void btn_stopClick(const WorkflowContext& ctx) {
  RipperState& s = ctx.state;
  if (s.bool_scan_en_cours) {
    ctx.view.ajouter_log(u"Scan CD annulé");
    if (s.handle_ripper != nullptr) DiscGrabDefs::DiscGrab_StopRipp(s.handle_ripper);
    s.bool_stop = true;
    s.bool_scan_en_cours = false;
    ctx.view.ShowRipPanel(false);
  }
  if (s.bool_envoi_en_cours) {
    s.bool_stopper_envoi_piste = true;
    ctx.view.ajouter_log(u"Demande d'arrêt de l'envoi des pistes pris en compte.");
    s.bool_envoi_en_cours = false;
    ctx.view.ShowSendPanel(false);
  }
}

}  // namespace qm::workflow
