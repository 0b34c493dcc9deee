// The send's bar scale and label, and its closing words, without the window.
#include <gtest/gtest.h>

#include "app/workflow/SendOutcome.h"
#include "app/workflow/SendProgress.h"

namespace qm::workflow {
namespace {

// The bar gives each track its own span, plus one span for the cover; a span moves from its start,
// to "tagged", through the bytes sent, and reaches its end only when the server answers.
TEST(SendProgressRules, EachTrackFillsItsSpanOnlyWithTheServersAnswer) {
  const SendProgress progress(3);
  // One span per track plus one for the cover: 3 tracks give 4 spans.
  EXPECT_EQ(progress.Maximum(), 4 * SendProgress::kParPiste);  // three tracks and the cover
  // Track 2's span: tags, then its bytes, never full before the answer.
  const int start = SendProgress::Debut(2);
  // Spans follow each other with no gap: track 2 starts exactly where track 1 ends.
  EXPECT_EQ(start, SendProgress::Terminee(1));
  // A body of zero bytes stays at the tagged mark rather than dividing by zero.
  EXPECT_EQ(SendProgress::Pendant(2, 0, 0), SendProgress::Etiquetee(2));
  EXPECT_EQ(SendProgress::Pendant(2, 0, 1000), SendProgress::Etiquetee(2));
  EXPECT_GT(SendProgress::Pendant(2, 500, 1000), SendProgress::Pendant(2, 499, 1000));
  // Even with every byte sent, the position stays one short of the end; only the server's answer
  // closes the span.
  EXPECT_EQ(SendProgress::Pendant(2, 1000, 1000), SendProgress::Terminee(2) - 1);
  // More bytes than announced are clamped to the same last position.
  EXPECT_EQ(SendProgress::Pendant(2, 5000, 1000), SendProgress::Terminee(2) - 1);  // never past
  // Bodies of any size stay inside the span.
  EXPECT_EQ(SendProgress::Pendant(2, UINT64_MAX, UINT64_MAX), SendProgress::Terminee(2) - 1);
  // The bytes are scaled without overflowing 64 bits: half of UINT64_MAX stays inside the span.
  EXPECT_LT(SendProgress::Pendant(2, UINT64_MAX / 2, UINT64_MAX), SendProgress::Terminee(2));
  // A count of tracks no bar could hold keeps to the bar's range.
  EXPECT_GT(SendProgress(size_t{1} << 40).Maximum(), 0);
  // Neither a huge count of tracks nor a huge track number wraps into a negative position.
  EXPECT_GE(SendProgress::Debut(INT32_MAX), 0);
}

TEST(SendProgressRules, TheLabelNamesTheTrackOrTheCoverAndTheBytes) {
  const SendProgress progress(8);
  // Sizes use binary units with a decimal comma: 1258291 / 1048576 ≈ 1.2 gives "1,2 Mo", and
  // 4299161 gives "4,1 Mo".
  EXPECT_EQ(progress.Texte(2, 1258291, 4299161), u"Piste 2/8 : 1,2 Mo sur 4,1 Mo");
  // With 8 tracks, index 9 (the count plus one) is the cover.
  EXPECT_EQ(progress.Texte(9, 40 * 1024, 41 * 1024), u"Jaquette : 40 Ko sur 41 Ko");
  EXPECT_EQ(progress.TexteEtiquettes(8), u"Piste 8/8 : étiquettes");
  EXPECT_EQ(progress.TexteEnvoi(9), u"Jaquette : envoi");
  // Below 1024 the size is in bytes, Ko are rounded to a whole number (1535 is 1.499 Ko, so 1;
  // 1536 is 1.5 Ko, so 2), and Mo keep one decimal (10·1048576−1 shows as "10,0").
  const std::vector<std::pair<uint64_t, std::u16string>> sizes = {
      {0, u"0 o"},          {1023, u"1023 o"},   {1024, u"1 Ko"},       {1535, u"1 Ko"},
      {1536, u"2 Ko"},      {1048576, u"1,0 Mo"}, {1101005, u"1,1 Mo"}, {10 * 1048576 - 1, u"10,0 Mo"},
  };
  // Printing the byte count shows which row of the table failed.
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(TailleLisible(bytes), text) << bytes;
}

// Each case pairs an outcome with its closing text. The outcome holds the track count, the album,
// the missing tracks, the availability and the server's answer.
TEST(SendOutcomeRules, StoredMissingAvailabilityAndNextStep) {
  const PisteManquante refusee{2, u"L'Été", u"échec : refusée par le serveur", true};
  // The last field differs from `refusee`'s. In these cases, the resend step is offered only when
  // `refusee` is among the missing tracks.
  const PisteManquante illisible{3, u"L'Automne", u"illisible", false};
  struct Case {
    IssueEnvoi issue;
    std::u16string text;
  };
  const std::u16string next_disc =
      u"insérez le disque suivant, puis cliquez sur \"1> Scanner le CD\".";
  // Offering a resend still ends with the next-disc step.
  const std::u16string send_again =
      u"Ensuite : cliquez à nouveau sur \"3> Envoi le CD\" pour envoyer les pistes manquantes ; ou " +
      next_disc;
  // The stored count is the total minus the missing tracks: 3 − 2 gives "1 piste(s) sur 3".
  const std::vector<Case> cases = {
      {{3, u"Saisons", {}, Disponibilite::kRendue, {}},
       u"Les 3 piste(s) du disque sont enregistrées dans Quavermill, album « Saisons ».\r\n"
       u"L'album est maintenant disponible dans Quavermill.\r\nEnsuite : " +
           next_disc},
      {{3, u"Saisons", {refusee, illisible}, Disponibilite::kRendueSansElles, {}},
       u"1 piste(s) sur 3 enregistrée(s) dans Quavermill, album « Saisons ». Manquent : piste 2 "
       u"« L'Été » (échec : refusée par le serveur), piste 3 « L'Automne » (illisible).\r\n"
       u"L'album est maintenant disponible dans Quavermill sans les pistes manquantes.\r\n" +
           send_again},
      // Only unreadable tracks are missing: sending again cannot help.
      {{3, u"Saisons", {illisible}, Disponibilite::kNonRendue, {}},
       u"2 piste(s) sur 3 enregistrée(s) dans Quavermill, album « Saisons ». Manquent : piste 3 "
       u"« L'Automne » (illisible).\r\nL'album n'est pas rendu disponible dans Quavermill : des "
       u"pistes y manquent.\r\nEnsuite : " +
           next_disc},
      // The catalogue's own state, when this send did not make the album available.
      {{3, u"Saisons", {refusee}, Disponibilite::kRestee, {}},
       u"2 piste(s) sur 3 enregistrée(s) dans Quavermill, album « Saisons ». Manquent : piste 2 "
       u"« L'Été » (échec : refusée par le serveur).\r\nL'album reste disponible dans Quavermill, "
       u"comme un envoi précédent l'a rendu, sans les pistes manquantes.\r\n" +
           send_again},
      {{3, u"Saisons", {refusee}, Disponibilite::kInchangee, {}},
       u"2 piste(s) sur 3 enregistrée(s) dans Quavermill, album « Saisons ». Manquent : piste 2 "
       u"« L'Été » (échec : refusée par le serveur).\r\nCet envoi n'a pas rendu l'album "
       u"disponible : il contenait déjà des pistes et reste dans Quavermill tel qu'il était, sans "
       u"les pistes manquantes.\r\n" +
           send_again},
      {{3, u"Saisons", {}, Disponibilite::kNonConfirmee, u"Album inconnu : 7"},
       u"Les 3 piste(s) du disque sont enregistrées dans Quavermill, album « Saisons ».\r\n"
       u"Quavermill n'a pas confirmé que l'album est disponible (réponse du serveur : « Album "
       u"inconnu : 7 ») : vérifiez l'album dans le backoffice.\r\nEnsuite : " +
           next_disc},
  };
  for (const Case& c : cases) EXPECT_EQ(TexteIssueEnvoi(c.issue), c.text);
}

}  // namespace
}  // namespace qm::workflow
