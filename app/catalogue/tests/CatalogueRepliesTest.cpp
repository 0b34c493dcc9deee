/*
 * Checks the XML reading of catalogue replies. Album and barcode lists are parsed from text
 * produced by flux_vers_chaine, with records kept in document order and absent or empty fields
 * giving empty values. Any reply that is not one well-formed XML document, with nothing before or
 * after the root, raises CatalogueReplyError from both parsers.
 */
#include "app/catalogue/CatalogueReplies.h"

#include <gtest/gtest.h>

#include "app/catalogue/WireText.h"

namespace qm::catalogue {
namespace {

TEST(AlbumList, RecordsInOrderWithUtf8NamesAndLenientTrackCounts) {
  // Bytes as the server sends them: UTF-8 names, decoded 8-bit by the transport.
  const std::u16string reply = flux_vers_chaine(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<albums>\n"
      "  <album><id_album>12</id_album><nom_album>\xC3\x89t\xC3\xA9 \xE2\x82\xAC</nom_album>"
      "<nb_piste>7</nb_piste></album>\n"
      "  <x><nb_piste></nb_piste><nom_album>B&amp;C</nom_album><id_album>a b</id_album></x>\n"
      "  <album><id_album>3</id_album><nom_album>Caf&#233;</nom_album><nb_piste>abc</nb_piste>"
      "</album>\n"
      "  <album/>\n"
      "</albums>");
  // The <x> child counts as a record: every child of the root is read, whatever its name and in
  // whatever order its fields come.
  const TabAlbumQM albums = ParseAlbumList(reply);
  ASSERT_EQ(albums.size(), 4u);
  EXPECT_EQ(albums[0].id_album, u"12");
  // The multi-byte sequences arrive one byte per character and are read again as UTF-8, so C3 89
  // becomes É and E2 82 AC becomes €.
  EXPECT_EQ(albums[0].nom_album, u"Été €");
  EXPECT_EQ(albums[0].nb_piste, 7);
  EXPECT_EQ(albums[1].id_album, u"a b");
  EXPECT_EQ(albums[1].nom_album, u"B&C");
  // An empty nb_piste and the text "abc" both give 0 rather than an error.
  EXPECT_EQ(albums[1].nb_piste, 0);
  EXPECT_EQ(albums[2].nom_album, u"Caf\uFFFD");  // a lone byte after the UTF-8 step
  EXPECT_EQ(albums[2].nb_piste, 0);
  // A self-closing <album/> still makes a record, with every field empty.
  EXPECT_EQ(albums[3].id_album, u"");
  EXPECT_EQ(albums[3].nom_album, u"");
}

TEST(AlbumList, EncodingDeclarationHasNoEffectAndEmptyListIsEmpty) {
  EXPECT_TRUE(ParseAlbumList(u"<r>\r\n  \r\n</r>").empty());
  EXPECT_TRUE(ParseAlbumList(u"<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<r/>\r\n").empty());
  // The declared ISO-8859-1 is ignored: the bytes C3 A9 are still read as UTF-8 é.
  const TabAlbumQM albums = ParseAlbumList(flux_vers_chaine(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a><nom_album>\xC3\xA9</nom_album>"
      "</a></r>"));
  ASSERT_EQ(albums.size(), 1u);
  EXPECT_EQ(albums[0].nom_album, u"é");
}

TEST(BarcodeList, TakesCodeBarreOfEveryRecord) {
  const auto codes = ParseBarcodeList(
      flux_vers_chaine("<codes><c><code_barre>3421</code_barre></c><c><autre>x</autre></c>"
                       "<c><code_barre><![CDATA[97\xC3\xA9]]></code_barre></c></codes>"));
  // A record without code_barre keeps its place as an empty string, and CDATA content goes through
  // the same UTF-8 step.
  EXPECT_EQ(codes, (std::vector<std::u16string>{u"3421", u"", u"97é"}));
}

TEST(CatalogueReplies, ReplyThatIsNotXmlRaisesAnError) {
  using namespace std::string_literals;
  // The cases cover empty input, plain text, mismatched or unclosed tags, NUL characters inside or
  // after the document, text before or after the root, and two roots.
  for (const std::u16string& reply :
       {u""s, u"Fatal error: database down"s, u"<a><b></a>"s, u"<html><body>500</body>"s,
        u"\0"s, u"<albums>\0<a/></albums>"s, u"<albums><a/></albums>\0"s,
        u"<albums><a/></albums>\0<b/>"s,
        u"<br />\n<b>Warning</b>: mysql_connect() failed<br />\n<albums><a/></albums>"s,
        u"<albums><a/></albums>\nWarning"s, u"Warning<albums><a/></albums>"s, u"<a/><b/>"s}) {
    // The size tells the failing cases apart in the output, because some of them hold NUL
    // characters.
    EXPECT_THROW(ParseAlbumList(reply), CatalogueReplyError) << reply.size();
    EXPECT_THROW(ParseBarcodeList(reply), CatalogueReplyError) << reply.size();
  }
}

}  // namespace
}  // namespace qm::catalogue
