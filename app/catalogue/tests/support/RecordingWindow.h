// The window side of the catalogue client for tests: records the log, the caption
// changes, the messages and the control states; answers with scripted values.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/catalogue/Transport.h"
#include "app/catalogue/WindowPorts.h"

namespace qm::test {

class RecordingWindow : public catalogue::Journal,
                        public catalogue::WindowCaption,
                        public catalogue::MessageBoxes,
                        public catalogue::StatusBar,
                        public catalogue::SearchControls,
                        public catalogue::AlbumChoiceControls,
                        public catalogue::RetryBanner {
 public:
  void ajouter_log(const std::u16string& message) override {
    log.push_back(message);
    if (cancel_when_waiting != nullptr && message == catalogue::kWaitingMessage) {
      cancel_when_waiting->Cancel();
    }
    if (on_log) on_log();
  }
  std::u16string Caption() const override { return caption; }
  void SetCaption(const std::u16string& text) override {
    caption = text;
    captions.push_back(text);
  }
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
  void SetStatusText(const std::u16string& text) override { status = text; }
  std::u16string SearchedName() const override { return searched_name; }
  void SetRipButtonEnabled(bool enabled) override { rip_button_enabled = enabled; }
  int SelectedAlbumIndex() const override { return selected_album; }
  void SetBarcodes(const std::vector<std::u16string>& codes) override { barcodes = codes; }
  void SetCoverSearchText(const std::u16string& text) override { cover_search_text = text; }
  void ShowRetryWait(const catalogue::RetryWait& wait) override {
    retry_waits.push_back(wait);
    banner_shown = true;
  }
  void HideRetryWait() override { banner_shown = false; }
  bool ReessaiDemande() override { return retry_now && retry_now(); }

  size_t CountLog(const std::u16string& line) const {
    size_t n = 0;
    for (const auto& l : log) n += l == line;
    return n;
  }

  std::vector<std::u16string> log;
  // Set: a request that starts waiting to retry is cancelled instead, so that a test
  // of a request that must not wait fails rather than waits for ever.
  catalogue::CancelSignal* cancel_when_waiting = nullptr;
  std::function<void()> on_log;  // called after each line is added
  // Asked during each pause: true as "Réessayer maintenant" pressed.
  std::function<bool()> retry_now;
  // The caption the window has before a request: a request that retries changes it and
  // must give it back.
  static constexpr char16_t kCaption[] = u"Quavermill Ripper";
  std::u16string caption = kCaption;
  std::vector<std::u16string> captions;
  std::vector<std::u16string> messages;
  std::u16string status;
  std::vector<catalogue::RetryWait> retry_waits;  // every state the banner showed
  bool banner_shown = false;
  std::u16string searched_name;
  bool rip_button_enabled = true;
  int selected_album = 0;
  std::vector<std::u16string> barcodes{u"previous"};
  std::u16string cover_search_text = u"Artiste - Album";
};

}  // namespace qm::test
