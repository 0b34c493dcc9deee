#include "app/workflow/RipWorkflow.h"

#include <algorithm>

#include "app/DiscGrabDefs.h"
#include "app/workflow/AudioSession.h"
#include "common/IniFile.h"
#include "common/TextCodec.h"
#include "platform/CdTray.h"
#include "platform/AccurateRip.h"
#include "platform/ReadDamage.h"
#include "platform/audio.h"

namespace qm::workflow {
namespace {

// Retries per sector of a physical drive (key essais_lecture of config.ini).
constexpr int32_t kDefaultReadRetries = 20;

// The window that shows the running rip's progress. The engine's progress callback
// carries no context of ours, and one rip runs at a time.
WindowView* g_progress_view = nullptr;

void DG_STDCALL progression_rip(TDiscGrabHandle, uint32_t Progress, uint32_t TotalProgress) {
  if (g_progress_view == nullptr) return;
  g_progress_view->SetRipProgress(Progress, TotalProgress);
  const std::string status =
      std::to_string(TotalProgress) + "% - " + std::to_string(Progress) + "%";
  g_progress_view->SetStatusText(text::DecodeUsAscii(status));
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
    g_progress_view = nullptr;
    DiscGrabDefs::DiscGrab_Free(state_.handle_ripper);
    state_.handle_ripper = nullptr;
    BASS_Free();
  }
  RipperObject(const RipperObject&) = delete;
  RipperObject& operator=(const RipperObject&) = delete;

 private:
  RipperState& state_;
};

void AddTracks(const WorkflowContext& ctx) {
  auto& files = ctx.state.album_en_cours.liste_fichier_pistes;
  DiscGrabDefs::DiscGrab_ClearTracks(ctx.state.handle_ripper);
  files.clear();
  const int drive = ctx.view.SelectedDrive();
  const int32_t count = drive >= 0 ? BASS_CD_GetTracks(static_cast<DWORD>(drive)) : -1;
  for (int n = 1; n <= count; ++n) {
    const std::u16string path = CheminPiste(ctx.state.chem_temporaire, n);
    DiscGrabDefs::DiscGrab_AddTracks(ctx.state.handle_ripper, path.c_str());
    ctx.view.ajouter_log(path);
    files.push_back(path);
  }
}

// The tracks that could not be read whole: a log line each, their rows marked, and a
// summary in the status bar.
void ReportDamage(const WorkflowContext& ctx) {
  const auto& damaged = ctx.state.pistes_endommagees;
  if (damaged.empty()) return;
  for (const PisteEndommagee& piste : damaged) {
    ctx.view.ajouter_log(LigneDegats(piste));
    ctx.view.MarquerPisteEndommagee(piste.numero, PlagesEnTemps(piste.plages));
  }
  ctx.view.SetStatusText(
      ResumeDegats(damaged.size(), ctx.state.album_en_cours.liste_fichier_pistes.size()));
}

// Encoders at work side by side (key encodeurs_paralleles, 0 = one per core); a
// negative value counts as 0.
void SetParallelEncoders(TDiscGrabHandle ripper, const IniFile& config) {
  if (DiscGrabDefs::DiscGrab_SetParallelEncoders == nullptr) return;
  const int32_t count = config.ReadInteger("Param", "encodeurs_paralleles", 0);
  DiscGrabDefs::DiscGrab_SetParallelEncoders(ripper, static_cast<uint32_t>(std::max(count, 0)));
}

void EndRip(const WorkflowContext& ctx) {
  RipperState& s = ctx.state;
  ctx.view.SetBusyCursor(false);
  ctx.view.SetRipStopEnabled(false);
  ctx.view.ajouter_log(u"Fin scan CD");
  s.bool_scan_en_cours = false;
  ctx.view.ShowRipPanel(false);
  ctx.view.SetRipButtonEnabled(s.bool_stop);
  if (s.bool_stop) return;
  ctx.view.SetSendButtonEnabled(true);
  ctx.view.ShowGrid(afficher_liste_pistes(s.album_en_cours, ctx.view.GridRowCount()));
  ReportDamage(ctx);
  const int drive = ctx.view.SelectedDrive();
  if (ctx.view.EjectAtEnd() && drive >= 0 && static_cast<size_t>(drive) < s.list_drive_lettre.size()) {
    platform::OpenCdTray(s.list_drive_lettre[static_cast<size_t>(drive)]);
  }
}

}  // namespace

std::u16string CheminPiste(const std::filesystem::path& chem_temporaire, int n) {
  return text::DecodeUtf8((chem_temporaire / ("Track" + std::to_string(n) + ".mp3")).string());
}

void btn_rip_cdClick(const WorkflowContext& ctx, void* window) {
  if (!DiscGrabDefs::DiscGrabLoaded) {
    ctx.dialogs.ShowMessage(kEngineMissingMessage);
    ctx.view.TerminateApplication();
    return;
  }
  RipperState& s = ctx.state;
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

  const std::u16string album_file = text::DecodeUtf8(s.chem_temporaire.string()) + u"sortie.mp3";
  DiscGrabDefs::DiscGrab_SetParams(s.handle_ripper, RipParams(ctx.view.SelectedDrive(), album_file));
  g_progress_view = &ctx.view;
  DiscGrabDefs::DiscGrab_SetProgressCallback(s.handle_ripper, progression_rip);
  AddTracks(ctx);
  ctx.view.ajouter_log(u"Scan des pistes en cours veuillez patienter.");
  s.pistes_endommagees.clear();
  const IniFile config = IniFile::Load(s.ConfigIni());
  platform::SetReadRetries(config.ReadInteger("Param", "essais_lecture", kDefaultReadRetries));
  platform::SetReadOffset(config.ReadInteger("Param", "decalage_lecture", 0));
  SetParallelEncoders(s.handle_ripper, config);
  DiscGrabDefs::DiscGrab_Ripp(s.handle_ripper);
  s.pistes_endommagees = LireDegats(static_cast<uint32_t>(std::max(ctx.view.SelectedDrive(), 0)),
                                    static_cast<int>(s.album_en_cours.liste_fichier_pistes.size()));
  EndRip(ctx);
}

void btn_stopClick(const WorkflowContext& ctx) {
  RipperState& s = ctx.state;
  if (s.bool_scan_en_cours) {
    ctx.view.ajouter_log(u"Scan CD annulé");
    if (s.handle_ripper != nullptr) DiscGrabDefs::DiscGrab_StopRipp(s.handle_ripper);
    s.bool_stop = true;
    s.bool_scan_en_cours = false;
    ctx.view.ShowRipPanel(false);
    ctx.view.ResetGrid();
  }
  if (s.bool_envoi_en_cours) {
    s.bool_stopper_envoi_piste = true;
    ctx.view.ajouter_log(u"Demande d'arrêt de l'envoi des pistes pris en compte.");
    s.bool_envoi_en_cours = false;
    ctx.view.ShowSendPanel(false);
  }
}

}  // namespace qm::workflow
