// What the window says of a running rip, without the window: the track under way told
// from the engine's two figures, the rows' states, the times and the speed, the words at
// its end; and the sentence that explains each AccurateRip verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/workflow/RipEndStatus.h"
#include "app/workflow/RipProgress.h"
#include "app/workflow/VerdictTooltip.h"

namespace qm::workflow {
namespace {

using E = EtatLigneRip;

TEST(RipProgressRules, DurationsReadAsMinutesAndSeconds) {
  const std::vector<std::pair<double, std::u16string>> cases = {
      {0, u"00:00"},      {59.4, u"00:59"},   {59.6, u"01:00"},
      {3599, u"59:59"},   {6000, u"100:00"},  {-1, u"--:--"},
      {std::nan(""), u"--:--"}, {std::numeric_limits<double>::infinity(), u"--:--"}, {1e9, u"--:--"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DureeMinSec(seconds), text) << seconds;
}

struct Step {
  uint32_t track_percent;
  uint32_t disc_percent;
  double elapsed;
  std::vector<ChangementLigne> changes;
  std::u16string text;
};

void Follow(SuiviRip& suivi, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    EXPECT_EQ(suivi.Avancer(step.track_percent, step.disc_percent, step.elapsed), step.changes)
        << step.track_percent << " " << step.disc_percent;
    EXPECT_EQ(suivi.Texte(), step.text);
  }
}

TEST(RipProgressRules, TrackTitleTimesAndSpeedFollowTheEnginesFigures) {
  // 120 s of audio: 60, 30 and 30.
  SuiviRip suivi({{1, u"Un", 60}, {2, u"Deux", 30}, {3, u"Trois", 30}});
  EXPECT_EQ(suivi.Texte(), u"Piste 1/3 — Un — écoulé 00:00 — reste ~--:-- — ×--");
  Follow(suivi, {
      {50, 0, 15, {{1, E::kEnCours}}, u"Piste 1/3 — Un — écoulé 00:15 — reste ~00:45 — ×2,0"},
      {100, 0, 30, {{1, E::kRipee}}, u"Piste 1/3 — Un — écoulé 00:30 — reste ~00:30 — ×2,0"},
      {0, 33, 31, {{2, E::kEnCours}}, u"Piste 2/3 — Deux — écoulé 00:31 — reste ~00:31 — ×1,9"},
      // Several encoders: track 2 finished unseen, track 3 is half done.
      {50, 67, 40, {{2, E::kRipee}, {3, E::kEnCours}},
       u"Piste 3/3 — Trois — écoulé 00:40 — reste ~00:06 — ×2,6"},
      {60, 67, 42, {}, u"Piste 3/3 — Trois — écoulé 00:42 — reste ~00:05 — ×2,6"},
  });
  EXPECT_EQ(suivi.Interrompre(), (std::vector<ChangementLigne>{{3, E::kInterrompue}}));
  EXPECT_EQ(suivi.TexteInterrompu(), u"Rip interrompu — piste 3/3 à 60 %, disque à 67 %");
}

TEST(RipProgressRules, ADataTrackHasNoRowAndTheEndRipsEveryRow) {
  // The engine's third track is data: it is skipped, and counts in the disc's figure.
  SuiviRip suivi({{1, u"Un", 10}, {2, u"Deux", 10}, {0, u"", 100}, {3, u"Quatre", 10}});
  Follow(suivi, {
      {10, 75, 5, {{1, E::kRipee}, {2, E::kRipee}, {3, E::kEnCours}},
       u"Piste 3/3 — Quatre — écoulé 00:05 — reste ~00:02 — ×4,2"},
      {100, 100, 6, {{3, E::kRipee}}, u"Piste 3/3 — Quatre — écoulé 00:06 — reste ~00:00 — ×5,0"},
  });
  EXPECT_TRUE(suivi.Interrompre().empty());  // nothing was under way any more
  EXPECT_EQ(suivi.Durees(), (std::vector<double>{10, 10, 10}));
  EXPECT_EQ(TexteRipTermine({suivi.Durees(), {}, suivi.Ecoule()}),
            u"Rip terminé : 3 piste(s) en 00:06, ×5,0");
}

// The end of a rip counts only the tracks that made a file, names the others, and gives
// no speed when nothing was read (a disc gone: the engine ran through at once).
TEST(RipProgressRules, TheEndOfARipCountsTheTracksRippedAndNamesTheFailedOnes) {
  const std::vector<std::pair<FinDeRip, std::u16string>> cases = {
      {{{60, 30, 30}, {}, 40}, u"Rip terminé : 3 piste(s) en 00:40, ×3,0"},
      {{{60, 30, 30}, {2}, 30}, u"Rip terminé : 2 piste(s) ripée(s) sur 3 en 00:30, ×3,0 — échec : piste(s) 2"},
      {{{60, 30, 30}, {1, 2, 3}, 0.001},
       u"Rip terminé : aucune piste ripée sur 3 en 00:00 — échec : piste(s) 1, 2, 3"},
      {{{60, 30, 30}, {}, 0}, u"Rip terminé : 3 piste(s) en 00:00, ×--"},
      {{{}, {}, 0}, u"Rip terminé : aucune piste audio n'a été lue"},
  };
  for (const auto& [fin, text] : cases) EXPECT_EQ(TexteRipTermine(fin), text);
}

TEST(RipProgressRules, TheTrackIsToldFromTheDiscFigureAsTheEngineRoundsIt) {
  // Eight tracks: the engine rounds 12.5 % and 37.5 % half to even, to 12 and 38.
  std::vector<PisteSuivie> pistes;
  for (int n = 1; n <= 8; ++n) pistes.push_back({n, u"t", 10});
  for (const auto& [disc_percent, row] : std::vector<std::pair<uint32_t, int>>{{12, 2}, {38, 4}, {88, 8}}) {
    SuiviRip suivi(pistes);
    const auto changes = suivi.Avancer(0, disc_percent, 1);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (ChangementLigne{row, E::kEnCours})) << disc_percent;
  }
}

TEST(VerdictTooltips, EachVerdictIsExplainedInItsOwnSentence) {
  using accuraterip::Accord;
  using accuraterip::Verdict;
  const std::vector<std::pair<Verdict, std::u16string>> cases = {
      {{Accord::kExacte, 2, 8, 0}, u"8 autre(s) rip(s) de ce disque"},
      {{Accord::kExacte, 1, 3, 6}, u"décalé de +6 échantillons (somme de contrôle v1)"},
      {{Accord::kExacte, 2, 3, -12}, u"décalé de -12 échantillons"},
      {{Accord::kDifferente}, u"aucun de ses rips n'a cette somme"},
      {{Accord::kAbsente}, u"n'est pas dans la base"},
      {{Accord::kNonCalculee}, u"n'ont pas pu être calculées"},
      {{Accord::kNonVerifiable, 0, 0, 0, true}, u"Piste silencieuse"},
      {{Accord::kNonVerifiable}, u"confiance 0"},
  };
  std::set<std::u16string> seen;
  for (const auto& [verdict, says] : cases) {
    const std::u16string sentence = ExplicationVerdict(verdict);
    EXPECT_NE(sentence.find(says), std::u16string::npos) << verdict.Texte().size();
    EXPECT_EQ(sentence.back(), u'.');
    seen.insert(sentence);
  }
  EXPECT_EQ(seen.size(), cases.size());

  for (const EtatBase etat : {EtatBase::kIllisible, EtatBase::kInjoignable, EtatBase::kAnnulee}) {
    EXPECT_FALSE(ExplicationSansVerdict(etat).empty());
  }
  EXPECT_TRUE(ExplicationSansVerdict(EtatBase::kTrouvee).empty());
  EXPECT_TRUE(ExplicationSansVerdict(EtatBase::kAbsente).empty());
  EXPECT_TRUE(ExplicationDeuxiemeLecture(DeuxiemeLecture::kAucune).empty());
  EXPECT_NE(ExplicationDeuxiemeLecture(DeuxiemeLecture::kDifferente),
            ExplicationDeuxiemeLecture(DeuxiemeLecture::kIdentique));
}

}  // namespace
}  // namespace qm::workflow
