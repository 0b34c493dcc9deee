// The titles a send stores, through the real window against the reference server:
// characters outside Windows-1252 (from CDDB and typed in the grid), the xmcd format's
// escapes, titles that are no real titles, and a disc no lookup knows whose album the
// operator typed.
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>

#include "app/tests/support/WindowFixture.h"
#include "app/window/QtText.h"
#include "app/workflow/SendWorkflow.h"
#include "common/TextCodec.h"

namespace qm::test {
namespace {

// The text with each decimal character reference "&#N;" turned back into its character.
std::string DecodeReferences(const std::string& utf8) {
  std::u16string out;
  const std::u16string in = text::DecodeUtf8(utf8);
  for (size_t i = 0; i < in.size(); ++i) {
    const size_t end = in.find(u';', i);
    if (in.compare(i, 2, u"&#") != 0 || end == std::u16string::npos) {
      out.push_back(in[i]);
      continue;
    }
    char32_t c = 0;
    for (size_t k = i + 2; k < end; ++k) c = c * 10 + static_cast<char32_t>(in[k] - u'0');
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i = end;
  }
  return text::EncodeUtf8(out);
}

// "TIT2|TALB|TPE1" of an MP3's ID3v2 tag, read by mutagen.
std::string TagSummary(const std::filesystem::path& file) {
  const char* script =
      "import sys\n"
      "from mutagen.id3 import ID3\n"
      "t = ID3(sys.argv[1])\n"
      "print(*(str(t[k]) for k in ('TIT2', 'TALB', 'TPE1')), sep='|', end='')\n";
  const ProcessResult r = RunProcess({"/usr/bin/python3", "-c", script, file.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

class SendTitlesTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    const std::string id = InsertDisc("3,2,2.5");
    disc_id_ = id.substr(0, id.find(' '));
    StartServer("album Les Quatre Saisons\nid QS-1\n");
    WriteConfig();
  }

  void PutTitles(const std::vector<std::string>& titles) {
    PutXmcd("classical", disc_id_, XmcdEntry(disc_id_, "Vivaldi / Les Quatre Saisons", titles));
  }

  std::vector<StoredTrack> Stored() const { return StoredAlbums(*server_).at(0).pistes; }
  void SetGridTitle(int row, const QString& title) {
    Find<QTableWidget>("JvStringGrid2")->item(row - 1, 1)->setText(title);
  }

  std::string disc_id_;
};

TEST_F(SendTitlesTest, TitlesOutsideWindows1252ReachTheCatalogueAsCharacterReferences) {
  PutTitles({"東京の夜", "Ελληνικό τραγούδι", "L'Été"});
  OpenWindow();
  ScanAndRip();
  SetGridTitle(3, QStringLiteral("Кино & 😀"));  // typed: Cyrillic, an "&" and an emoji
  Click("Btn_envoi_piste");
  EXPECT_TRUE(Logged(workflow::LigneReferencesCaracteres({1, 2, 3})));
  const std::vector<StoredTrack> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  // What the catalogue holds is what its own pages would have stored.
  EXPECT_EQ(stored[0].titre, "&#26481;&#20140;&#12398;&#22812;");
  EXPECT_EQ(stored[2].titre, "&#1050;&#1080;&#1085;&#1086; & &#128512;");
  const std::vector<std::string> titles = {"東京の夜", "Ελληνικό τραγούδι", "Кино & 😀"};
  for (size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(DecodeReferences(stored[i].titre), titles[i]) << i;
    EXPECT_EQ(TagSummary(stored[i].fichier), titles[i] + "|Les Quatre Saisons|Vivaldi") << i;
  }
  EXPECT_TRUE(StoredAlbums(*server_).at(0).disponible);
}

TEST_F(SendTitlesTest, XmcdEscapesAreShownAndStoredAsTheCharactersTheyStandFor) {
  PutTitles({"AC/DC: Back\\\\in\\\\Black", "Tab\\there", "L'Automne"});
  OpenWindow();
  ScanAndRip();
  EXPECT_EQ(window_->GridTitle(1), u"AC/DC: Back\\in\\Black");
  Click("Btn_envoi_piste");
  const std::vector<StoredTrack> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].titre, "AC/DC: Back\\in\\Black");
  EXPECT_EQ(stored[1].titre, "Tab\there");
  EXPECT_EQ(TagSummary(stored[0].fichier), "AC/DC: Back\\in\\Black|Les Quatre Saisons|Vivaldi");
}

TEST_F(SendTitlesTest, AnEmptyTitleIsSentOnlyOnTheOperatorsYes) {
  PutTitles({"Le Printemps", "L'Été", "L'Automne"});
  OpenWindow();
  ScanAndRip();
  SetGridTitle(2, QStringLiteral("  "));
  Click("Btn_envoi_piste");  // No, the default: nothing goes
  EXPECT_EQ(dialogs_.questions,
            std::vector<std::u16string>{workflow::QuestionTitresProvisoires({{2, u""}})});
  EXPECT_TRUE(Stored().empty());
  EXPECT_FALSE(Logged(u"Envoi des pistes MP3 vers le serveur"));
  EXPECT_TRUE(Enabled("Btn_envoi_piste"));

  SetGridTitle(2, QStringLiteral("L'Été"));  // the operator names it: no question
  Click("Btn_envoi_piste");
  EXPECT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(Stored().size(), 3u);
}

// No lookup knows the disc: the operator types the catalogue album's name and searches;
// the grid shows the files' names. Those go only on Yes, and the tags name the album the
// operator chose, not the previous disc's.
TEST_F(SendTitlesTest, ADiscNoLookupKnowsIsTaggedWithTheAlbumTheOperatorTypedAndChose) {
  OpenWindow();
  window_->State().album_en_cours.artiste = u"Artiste du disque précédent";
  window_->State().album_en_cours.nom_album = u"Album du disque précédent";
  Click("btn_scanner_cd");
  EXPECT_EQ(window_->GridTitle(2), u"Track2.mp3");
  Find<QLineEdit>("Edit_nom_album_recherche")->setText(QStringLiteral("Les Quatre Saisons"));
  Click("JvSpeedButton1");
  Click("btn_rip_cd");
  dialogs_.confirm_answer = true;
  Click("Btn_envoi_piste");
  ASSERT_FALSE(dialogs_.questions.empty());
  EXPECT_EQ(dialogs_.questions[0],
            workflow::QuestionTitresProvisoires(
                {{1, u"Track1.mp3"}, {2, u"Track2.mp3"}, {3, u"Track3.mp3"}}));
  const std::vector<StoredTrack> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].titre, "Track2.mp3");
  EXPECT_EQ(TagSummary(stored[1].fichier), "Track2.mp3|Les Quatre Saisons|");
}

}  // namespace
}  // namespace qm::test
