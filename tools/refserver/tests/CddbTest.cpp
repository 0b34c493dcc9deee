// The CDDB page over loopback, answered from a folder of xmcd files.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"
#include "tools/refserver/tests/HttpTestClient.h"

namespace qm::refserver::test {
namespace {

using qm::test::RefServer;
using qm::test::TempDir;
using qm::test::WriteFile;

// Appended after each command: a hello of four "+"-separated words and protocol level 6. The cases
// below show a three-word hello gets 409 and a level other than 6 gets 501.
constexpr char kHello[] = "&hello=quavermill+qm.example+Quavermill+4.0&proto=6";
// A CDDB query: disc id, track count (11), that many frame offsets, then the disc length in
// seconds (2594, matching the sample entry's comment).
constexpr char kSampleQuery[] =
    "cddb+query+920a200b+11+150+17038+37959+53132+72932+87670+108848+128449+146868+160875+"
    "177428+2594";

// Written with LF line ends; the server answers with CRLF.
constexpr char kSampleEntry[] =
    "# xmcd\n#\n# Track frame offsets:\n#\t150\n#\n# Disc length: 2594 seconds\n#\n"
    "DISCID=920a200b\nDTITLE=Les Musiciens / \xC3\x89t\xC3\xA9 85\nDYEAR=1985\n"
    "DGENRE=Jazz\nTTITLE0=Premi\xC3\xA8re\nTTITLE1=Seconde\nEXTD=\nPLAYORDER=\n";

// Each test gets its own xmcd folder with three category folders and a server pointed at it.
class CddbTest : public ::testing::Test {
 protected:
  // The same id in rock and jazz sets up the inexact-match case. The rock entry's second DTITLE
  // line is joined to the first in the reply ("A / Rock continued"). README is a plain file, and
  // the 211 reply lists only the two category folders.
  CddbTest() {
    for (const char* category : {"misc", "rock", "jazz"})
      std::filesystem::create_directories(xmcd_ / category);
    WriteFile(xmcd_ / "misc" / "920a200b", kSampleEntry);
    WriteFile(xmcd_ / "rock" / "aaaa0002", "DTITLE=A / Rock\nDTITLE= continued\n");
    WriteFile(xmcd_ / "jazz" / "aaaa0002", "DTITLE=A / Jazz\n");
    WriteFile(xmcd_ / "README", "not a category");
  }

  // Every reply, error or not, must come back as HTTP 200 plain UTF-8 text; the CDDB code travels
  // in the body.
  std::string Cddb(const std::string& cmd, const std::string& rest = kHello) {
    const HttpReply reply = HttpGet(server_.BaseUrl() + "/~cddb/cddb.cgi?cmd=" + cmd + rest);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.content_type, "text/plain; charset=UTF-8");
    return reply.body;
  }

  TempDir xmcd_;
  // server_ starts before the constructor body writes the files, so these tests depend on the
  // folder being read at request time.
  RefServer server_{{.xmcd_dir = xmcd_.path()}};
};

// An exact id gives 200 with category, id and title. AAAA0002 in upper case still matches the
// lower-case file names in two categories, giving 211 with one line each. An unknown id gives 202.
TEST_F(CddbTest, QueryAnswersOneSeveralOrNoMatch) {
  EXPECT_EQ(Cddb(kSampleQuery), "200 misc 920a200b Les Musiciens / \xC3\x89t\xC3\xA9 85\r\n");
  EXPECT_EQ(Cddb("cddb+query+AAAA0002+2+150+300+60"),
            "211 Found inexact matches, list follows (until terminating `.')\r\n"
            "jazz aaaa0002 A / Jazz\r\n"
            "rock aaaa0002 A / Rock continued\r\n"
            ".\r\n");
  EXPECT_EQ(Cddb("cddb+query+bbbb0002+2+150+300+60"), "202 No match found.\r\n");
}

TEST_F(CddbTest, ReadGivesTheWholeEntryWithCrlfEndsThenADot) {
  std::string expected = "210 misc 920a200b CD database entry follows (until terminating `.')\r\n";
  std::string entry = kSampleEntry;
  // Each pass moves one LF-ended line to `expected` with a CRLF end. The sample entry ends with
  // LF, so nothing is left over.
  for (size_t at; (at = entry.find('\n')) != std::string::npos;) {
    expected += entry.substr(0, at) + "\r\n";
    entry.erase(0, at + 1);
  }
  expected += ".\r\n";
  EXPECT_EQ(Cddb("cddb+read+misc+920a200b+"), expected);  // the program's trailing "+"
  // The id exists, but only under misc; the category asked for is part of the lookup.
  EXPECT_EQ(Cddb("cddb+read+rock+920a200b"),
            "401 rock 920a200b No such CD entry in database.\r\n");
}

// Syntax errors cover: one offset short or one too many, a six-digit id, a non-numeric count, a
// negative offset, a ".." category plain or behind %2F, and a read without an id. The handshake
// and protocol errors come from the hello and proto parameters alone.
TEST_F(CddbTest, MalformedCommandsGetAnErrorStatus) {
  const struct {
    std::string cmd;
    std::string rest;
    std::string reply;
  } cases[] = {
      {"cddb+query+920a200b+2+150+300", kHello, "500 Command syntax error.\r\n"},
      {"cddb+query+920a200b+2+150+300+60+70", kHello, "500 Command syntax error.\r\n"},
      {"cddb+query+920a20+2+150+300+60", kHello, "500 Command syntax error.\r\n"},
      {"cddb+query+920a200b+x+150", kHello, "500 Command syntax error.\r\n"},
      {"cddb+query+920a200b+1+-150+60", kHello, "500 Command syntax error.\r\n"},
      {"cddb+read+..+920a200b", kHello, "500 Command syntax error.\r\n"},
      {"cddb+read+misc%2F..+920a200b", kHello, "500 Command syntax error.\r\n"},
      {"cddb+read+misc", kHello, "500 Command syntax error.\r\n"},
      {"cddb+stat", kHello, "500 Unrecognized command.\r\n"},
      {"", kHello, "500 Unrecognized command.\r\n"},
      {kSampleQuery, "&proto=6", "409 No handshake.\r\n"},
      {kSampleQuery, "&hello=a+b+c&proto=6", "409 No handshake.\r\n"},
      {kSampleQuery, "&hello=a+b+c+d&proto=7", "501 Illegal CDDB protocol level.\r\n"},
      {kSampleQuery, "&hello=a+b+c+d&proto=x", "501 Illegal CDDB protocol level.\r\n"},
  };
  // Streaming cmd and rest names the failing case.
  for (const auto& c : cases) EXPECT_EQ(Cddb(c.cmd, c.rest), c.reply) << c.cmd << c.rest;
}

// The hello's first two words form the address user@host. "%2B" decodes to a "+" inside a word, so
// "jo.b%2Bcd" matches. A literal "+" splits words instead, giving jo.b@cd, which is refused. A
// three-word hello fails the handshake before any address check.
TEST(CddbRegisteredUsersTest, OnlyARegisteredAddressGetsPastTheHello) {
  RefServer server({.cddb_users = {"ann@one.example", "jo.b+cd@two.example"}});
  const std::string query = server.BaseUrl() + "/~cddb/cddb.cgi?cmd=" + kSampleQuery;
  const struct {
    std::string hello;
    std::string reply;
  } cases[] = {
      {"ann+one.example+Quavermill+4.0", "202 No match found.\r\n"},
      {"jo.b%2Bcd+two.example+Quavermill+4.0", "202 No match found.\r\n"},
      {"jo.b+cd+two.example+Quavermill", "500 Unknown developer email\r\n"},
      {"ann+two.example+Quavermill+4.0", "500 Unknown developer email\r\n"},
      {"quavermill+qm.example+Quavermill+4.0", "500 Unknown developer email\r\n"},
      {"ann+one.example+Quavermill", "409 No handshake.\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HttpGet(query + "&hello=" + c.hello + "&proto=6").body, c.reply) << c.hello;
}

// With cddb_error_status 500, the developer and syntax refusals carry HTTP 500. A no-match reply
// and the 409 handshake reply still come with 200.
TEST(CddbRegisteredUsersTest, RefusalsGoOutWithTheStatusGivenOtherRepliesWith200) {
  RefServer server({.cddb_users = {"ann@one.example"}, .cddb_error_status = 500});
  const std::string page = server.BaseUrl() + "/~cddb/cddb.cgi?cmd=";
  const struct {
    std::string cmd;
    std::string hello;
    long status;
    std::string reply;
  } cases[] = {
      {kSampleQuery, "quavermill+qm.example+Quavermill+4.0", 500, "500 Unknown developer email\r\n"},
      {"cddb+query+1", "ann+one.example+Quavermill+4.0", 500, "500 Command syntax error.\r\n"},
      {kSampleQuery, "ann+one.example+Quavermill+4.0", 200, "202 No match found.\r\n"},
      {kSampleQuery, "ann+one.example+Quavermill", 200, "409 No handshake.\r\n"},
  };
  for (const auto& c : cases) {
    const HttpReply reply = HttpGet(page + c.cmd + "&hello=" + c.hello + "&proto=6");
    EXPECT_EQ(reply.status, c.status) << c.hello;
    EXPECT_EQ(reply.body, c.reply) << c.hello;
  }
}

// With no xmcd folder, every query finds no match and every read reports no entry.
TEST(CddbWithoutFolderTest, EveryDiscIsUnknown) {
  RefServer server;
  const std::string base = server.BaseUrl() + "/~cddb/cddb.cgi?cmd=";
  EXPECT_EQ(HttpGet(base + kSampleQuery + kHello).body, "202 No match found.\r\n");
  EXPECT_EQ(HttpGet(base + "cddb+read+misc+920a200b" + kHello).body,
            "401 misc 920a200b No such CD entry in database.\r\n");
}

}  // namespace
}  // namespace qm::refserver::test
