/*
 * Learns a drive's read offset from verified discs and stores it in a tab-separated text file.
 * ApprendreDecalage loads the file, adds the disc's offsets, asks for a proposal, marks it, saves,
 * and only then asks the operator. Loading goes through the same AjouterDisque and MarquerProposee
 * calls as learning does, so the replacement and per-drive cap also apply to what is read back
 * from the file.
 */
#include "app/workflow/DriveOffsetLearning.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "common/IniEdit.h"
#include "common/IntegerText.h"
#include "common/TextCodec.h"

namespace qm::workflow {
namespace {

// The file is small; anything beyond these bounds is ignored.
constexpr size_t kMaxFileBytes = 256 * 1024;
// Only the first 32 distinct values of a disc's list are kept, both on load and on later saves.
constexpr size_t kMaxOffsetsPerDisc = 32;
// Values whose magnitude exceeds this are dropped as unreadable rather than clamped.
constexpr int32_t kMaxOffset = 100000;  // samples; drives lie within a few thousand

// A field of the file: its separators (tab, line ends) become spaces.
std::string Field(std::string text) {
  // Without this, a tab or line end inside a vendor, model or disc id would split the field or
  // line on reload.
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// A line with a trailing tab yields no empty last field, so its field count decides whether it is
// accepted.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  return fields;
}

// Parse failures and out-of-range values both give nothing, so the caller skips them silently.
std::optional<int32_t> Offset(std::string_view text) {
  const auto value = ParseInt32(text);
  if (!value || std::abs(*value) > kMaxOffset) return std::nullopt;
  return value;
}

std::set<int32_t> OffsetList(const std::string& text) {
  std::set<int32_t> offsets;
  std::istringstream stream(text);
  // A bad item is skipped, and the following ones are still read.
  for (std::string item; std::getline(stream, item, ',') && offsets.size() < kMaxOffsetsPerDisc;) {
    if (const auto value = Offset(item)) offsets.insert(*value);
  }
  return offsets;
}

// Positive values get a "+", negatives keep their "-", and zero is bare: 667 gives "+667".
std::string Signed(int32_t value) {
  std::string text = value > 0 ? "+" : "";
  return text.append(std::to_string(value));
}

}  // namespace

// Counts, for each offset, how many tracks matched at it, then keeps the offsets with a strict
// majority. With 10 tracks, 6 counts (12 > 10) but 5 does not (10 > 10 is false). Each kept value
// is shifted by the configured offset: a found +661 with decalage_lecture 6 gives 667.
std::set<int32_t> DecalagesDuDisque(const std::vector<std::set<int32_t>>& par_piste,
                                    int32_t decalage_lecture) {
  std::map<int32_t, size_t> tracks_at;
  for (const auto& offsets : par_piste) {
    for (const int32_t d : offsets) ++tracks_at[d];
  }
  std::set<int32_t> drive;
  for (const auto& [d, count] : tracks_at) {
    // With no tracks, no offset is counted, so the result is empty.
    if (2 * count > par_piste.size()) drive.insert(decalage_lecture + d);
  }
  return drive;
}

// A missing file reads as zero bytes, giving an empty object; anything beyond 256 KiB is ignored.
DecalagesAppris DecalagesAppris::Charger(const std::filesystem::path& file) {
  DecalagesAppris learnt;
  std::ifstream in(file, std::ios::binary);
  std::string text(kMaxFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = Fields(line);
    // Only exact field counts are accepted; other lines, including a half-written one, are
    // skipped.
    if (f.size() == 5 && f[0] == "disque") {
      learnt.AjouterDisque({f[1], f[2]}, f[3], OffsetList(f[4]));
    } else if (f.size() == 4 && f[0] == "propose") {
      if (const auto value = Offset(f[3])) learnt.MarquerProposee({f[1], f[2]}, *value);
    }
  }
  return learnt;
}

// Returns false when the temporary file cannot be written or cannot replace the old one.
bool DecalagesAppris::Enregistrer(const std::filesystem::path& file) const {
  std::string text;
  for (const auto& [lecteur, appris] : lecteurs_) {
    const std::string drive = Field(lecteur.vendeur) + "\t" + Field(lecteur.modele) + "\t";
    for (const Disque& disque : appris.disques) {
      std::string offsets;
      for (const int32_t d : disque.decalages) {
        if (!offsets.empty()) offsets += ',';
        offsets += std::to_string(d);
      }
      text += "disque\t" + drive + Field(disque.id) + "\t" + offsets + "\n";
    }
    for (const int32_t d : appris.proposes) text += "propose\t" + drive + std::to_string(d) + "\n";
  }
  // Writing to a sibling file and renaming it means a failed write leaves the previous file
  // untouched.
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  return !error;
}

void DecalagesAppris::AjouterDisque(const ModeleLecteur& lecteur, const std::string& disque,
                                    const std::set<int32_t>& decalages) {
  auto& disques = lecteurs_[lecteur].disques;
  // Removing the old entry and appending the new one moves a disc seen again to the newest end.
  std::erase_if(disques, [&](const Disque& d) { return d.id == disque; });
  disques.push_back({disque, decalages});
  // A disc added beyond 50 evicts the oldest; only one can be over the limit at a time.
  if (disques.size() > kMaxDiscsPerDrive) disques.erase(disques.begin());
}

// Counts how many discs list each offset, then picks the most shared one, returning it only when
// at least two discs agree and it is new.
std::optional<int32_t> DecalagesAppris::Proposition(const ModeleLecteur& lecteur,
                                                    int32_t decalage_lecture) const {
  const auto found = lecteurs_.find(lecteur);
  if (found == lecteurs_.end()) return std::nullopt;
  std::map<int32_t, size_t> discs_at;
  for (const Disque& disque : found->second.disques) {
    for (const int32_t d : disque.decalages) ++discs_at[d];
  }
  // The most shared value; among equals the configured one, then the smallest.
  std::optional<int32_t> best;
  size_t best_count = 0;
  for (const auto& [d, count] : discs_at) {
    // The map iterates in ascending order, so on a tie the smallest value stays, unless the
    // configured value is among the tied ones. With counts {+6:3, +667:3}, a configured +6 is
    // chosen and nothing is proposed; with a configured 0, +6 is proposed.
    if (count > best_count || (count == best_count && d == decalage_lecture)) {
      best = d;
      best_count = count;
    }
  }
  // A configured value that ties for the lead suppresses the proposal, as does a value proposed
  // before.
  if (!best || best_count < 2 || *best == decalage_lecture || found->second.proposes.count(*best)) {
    return std::nullopt;
  }
  return best;
}

void DecalagesAppris::MarquerProposee(const ModeleLecteur& lecteur, int32_t decalage) {
  lecteurs_[lecteur].proposes.insert(decalage);
}

void ApprendreDecalage(catalogue::Journal& journal, Dialogs& dialogs,
                       const std::filesystem::path& config_ini, const ModeleLecteur& lecteur,
                       const std::string& disque, const std::set<int32_t>& decalages_disque,
                       int32_t decalage_lecture) {
  const std::filesystem::path file = config_ini.parent_path() / kLearntOffsetsFileName;
  DecalagesAppris learnt = DecalagesAppris::Charger(file);
  learnt.AjouterDisque(lecteur, disque, decalages_disque);
  const std::optional<int32_t> proposal = learnt.Proposition(lecteur, decalage_lecture);
  // The proposal is marked and saved before the question is asked, so it is never asked again
  // whatever the answer.
  if (proposal) learnt.MarquerProposee(lecteur, *proposal);
  learnt.Enregistrer(file);
  if (!proposal) return;
  const std::string value = Signed(*proposal);
  const std::u16string question =
      u"Le décalage de lecture de ce lecteur semble être " + text::DecodeUsAscii(value) +
      u" échantillons (deux disques vérifiés au moins s'accordent sur cette valeur), et non " +
      text::DecodeUsAscii(Signed(decalage_lecture)) +
      u" comme le dit config.ini.\r\nEnregistrer " + text::DecodeUsAscii(value) +
      u" comme décalage de lecture (decalage_lecture) ?";
  if (!dialogs.Confirm(question)) {
    journal.ajouter_log(u"Décalage de lecture proposé (" + text::DecodeUsAscii(value) + u") refusé");
    return;
  }
  // Yes writes the bare number, without the "+" shown in the question.
  if (SetIniValue(config_ini, "Param", "decalage_lecture", std::to_string(*proposal))) {
    journal.ajouter_log(u"Décalage de lecture enregistré dans config.ini : " + text::DecodeUsAscii(value));
  } else {
    journal.ajouter_log(u"Décalage de lecture : config.ini ne peut être écrit");
  }
}

}  // namespace qm::workflow
