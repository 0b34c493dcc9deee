// What the workflows need of the main window: its controls, as small operations.
// The window implements it; the workflows never touch a widget themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/catalogue/WindowPorts.h"
#include "app/workflow/Activity.h"
#include "app/workflow/TrackGrid.h"

namespace qm::workflow {

class WindowView : public catalogue::Journal,
                   public catalogue::WindowCaption,
                   public catalogue::StatusBar,
                   public catalogue::SearchControls,
                   public catalogue::AlbumChoiceControls,
                   public catalogue::RetryBanner {
 public:
  // The log `Memo_log`, and the width of its panel `Panel_log` (0: closed).
  virtual void ViderLog() = 0;
  virtual void SetLogPanelWidth(int width) = 0;

  // The left column: the searched album name, the cover, the album combo box (its
  // items replaced and the first one selected, without a change event).
  virtual void SetSearchedName(const std::u16string& name) = 0;
  virtual void EffacerJaquette() = 0;
  // Takes a picture's bytes as the cover: decoded (a format a drop accepts, told by
  // the content), written as the cover file `file` by the one writer of that file, and
  // shown. Unless it is kPosee, the cover and the file stay as they were.
  enum class Jaquette { kPosee, kIllisible, kNonEcrite };
  virtual Jaquette PoserJaquette(const std::string& picture, const std::filesystem::path& file) = 0;
  virtual void SetAlbumNames(const std::vector<std::u16string>& names) = 0;
  virtual int AlbumCount() const = 0;

  // The drive combo box (-1 when empty) and the eject check box.
  virtual int SelectedDrive() const = 0;
  virtual bool EjectAtEnd() const = 0;
  // The title of the disc in the selected drive, once the scan knows it (empty: none).
  virtual void SetTitreDisque(const std::u16string& titre) = 0;

  // The track grid: reset to its header row, shown from a grid model, read.
  virtual void ResetGrid() = 0;
  virtual void ShowGrid(const GrilleDePistes& grid) = 0;
  virtual int GridRowCount() const = 0;  // header row included
  virtual std::u16string GridTitle(int row) const = 0;
  // Marks a row whose track was read with damage; `detail` says where.
  virtual void MarquerPisteEndommagee(int row, const std::u16string& detail) = 0;
  // The third column: the track's AccurateRip verdict, and why when it needs saying
  // (its tooltip; empty: none).
  virtual void SetVerdictPiste(int row, const std::u16string& verdict,
                               const std::u16string& explication) = 0;
  // The fourth column: what became of the track on its way to the catalogue;
  // `probleme` marks a track that is not stored and will not be without the operator.
  virtual void SetEtatEnvoi(int row, const std::u16string& etat, bool probleme) = 0;

  // The step buttons (the rip button is SetRipButtonEnabled) and the overlay panels.
  virtual void SetSendButtonEnabled(bool enabled) = 0;
  virtual void ShowRipPanel(bool shown) = 0;
  virtual void SetRipStopEnabled(bool enabled) = 0;
  virtual void ShowSendPanel(bool shown) = 0;
  virtual void SetSendStopEnabled(bool enabled) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // The activity under way (kAucune when it ends): the step buttons and the drive
  // choice are disabled meanwhile; a scan or a search shows its wait in the status bar
  // and with the busy cursor on the step buttons.
  virtual void MontrerActivite(Activite activite) = 0;
  // Ends the AccurateRip check of the last rip, if one is under way.
  virtual void AnnulerVerification() = 0;

  // Progress: the rip's two bars (0 to 100), the send's bar.
  virtual void SetRipProgress(uint32_t track_percent, uint32_t disc_percent) = 0;
  virtual void SetSendProgress(int position, int maximum) = 0;
  // The send bar's label (empty: its percentage).
  virtual void SetSendProgressText(const std::u16string& text) = 0;
  // What the last send achieved and what comes next, shown until another activity
  // starts; `complet`: every track is stored and the album available.
  virtual void MontrerIssueEnvoi(const std::u16string& texte, bool complet) = 0;

  // Asks the application to end once the running handler has returned.
  virtual void TerminateApplication() = 0;
};

}  // namespace qm::workflow
