// The update check against the reference server's update folder on loopback.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "app/update/Recup.h"
#include "app/update/ZipExtraction.h"
#include "app/update/tests/ZipFixture.h"
#include "tests/support/RefServer.h"
#include "tests/support/TestSupport.h"

namespace qm::update {
namespace {

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.Set("TMPDIR", system_temp_.path().string());
    test::WriteFile(program_ / kUpdaterName, "#!/bin/sh\n");
  }

  void Offer(const std::string& version, const std::string& list_name = "ripperaction.lst") {
    test::WriteZip(updates_ / "ripperaction.zip",
                   {{list_name, version + "\r\nupdater\r\n"}, {"bin/Qm_ripper", "new program"}});
  }
  bool Check(const std::string& running) {
    return verifier_mise_a_jour(running, server_.BaseUrl(), program_.path().string() + "/", temp_);
  }

  test::TempDir system_temp_;  // shared by every user: the check never writes there
  test::TempDir updates_;
  test::TempDir program_;
  const std::filesystem::path temp_ = program_ / "Temp";  // the program's own
  test::RefServer server_{{.updates_dir = updates_.path()}};
  test::ScopedEnvironment environment_;
};

TEST_F(UpdateCheckTest, NewerVersionWithTheUpdaterPresent) {
  Offer("4.0.0.6");
  EXPECT_TRUE(Check("4.0.0.5"));
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/up_qm/ripper/ripperaction.zip");
  // The extracted files stay for the update program; the archive is gone.
  EXPECT_EQ(test::ReadFile(temp_ / "ripperaction.lst"), "4.0.0.6\r\nupdater\r\n");
  EXPECT_EQ(test::ReadFile(temp_ / "Qm_ripper"), "new program");
  EXPECT_FALSE(std::filesystem::exists(temp_ / "ripperaction.zip"));

  EXPECT_TRUE(std::filesystem::is_empty(system_temp_.path()));
}

// An installed program has no update program: it asks nothing and writes nothing, even
// when the server offers a newer version and an old list file would say so.
TEST_F(UpdateCheckTest, WithoutTheUpdaterNothingIsAskedOrWritten) {
  Offer("4.0.0.6");
  std::filesystem::remove(program_ / kUpdaterName);
  test::WriteFile(system_temp_ / "ripperaction.lst", "4.0.0.7\r\n");
  EXPECT_FALSE(Check("4.0.0.5"));
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(std::filesystem::is_empty(program_.path()));
  EXPECT_EQ(test::ReadFile(system_temp_ / "ripperaction.lst"), "4.0.0.7\r\n");
}

TEST(UpdateAddress, TheCatalogueAddressKeepsItsSchemeWhateverItIs) {
  const std::vector<std::array<std::string, 3>> cases = {
      // catalogue address, update folder, <ADRESSE_SERVEUR>
      {"http://qm.example.org", "http://qm.example.org/up_qm/ripper/", "qm.example.org"},
      {"https://qm.example.org:8443/base", "https://qm.example.org:8443/base/up_qm/ripper/",
       "qm.example.org:8443/base"},
      {"HTTPS://QM", "HTTPS://QM/up_qm/ripper/", "QM"},
      {"qm.example.org", "http://qm.example.org/up_qm/ripper/", "qm.example.org"},
  };
  for (const auto& [adresse, dossier, sans_schema] : cases) {
    EXPECT_EQ(AdresseMiseAJour(adresse), dossier) << adresse;
    EXPECT_EQ(SansSchema(adresse), sans_schema) << adresse;
  }
}

TEST_F(UpdateCheckTest, OfferedVersionAgainstTheRunningOne) {
  struct Case {
    const char* offered;
    const char* running;
    bool update;
  };
  const Case cases[] = {{"4.0.0.5", "4.0.0.5", false},
                        {"3.9.9.9", "4.0.0.0", false},
                        {"4.0.0.10", "4.0.0.9", true},
                        {"4.1.0.0", "4.0.9.9", true}};
  for (const Case& c : cases) {
    Offer(c.offered);
    EXPECT_EQ(Check(c.running), c.update) << c.offered << " over " << c.running;
  }
}

TEST_F(UpdateCheckTest, ListFileInsideAFolderIsStillFound) {
  Offer("4.0.0.6", "ripper/files/ripperaction.lst");
  EXPECT_TRUE(Check("4.0.0.5"));
}

TEST_F(UpdateCheckTest, MissingArchiveLeavesTheEarlierListFileToDecide) {
  EXPECT_FALSE(Check("4.0.0.5"));  // nothing on the server, no list file
  test::WriteFile(temp_ / "ripperaction.lst", "4.0.0.7\r\n");
  EXPECT_TRUE(Check("4.0.0.5"));
  EXPECT_EQ(server_.Requests().back().status, 404);
}

TEST_F(UpdateCheckTest, ReplyThatIsNotAZipIsDeletedAndGivesNoUpdate) {
  test::WriteFile(updates_ / "ripperaction.zip", "<html>maintenance</html>");
  EXPECT_FALSE(Check("4.0.0.5"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "ripperaction.zip"));
  TRecup recup(temp_);
  EXPECT_EQ(recup.Download_fichier_vers_temp("<adresse_serveur>/up_qm/ripper/ripperaction.zip",
                                             "127.0.0.1:" + std::to_string(server_.port())),
            1);
}

// An archive past the size bound offers a newer version in its first entry: it is
// refused whole, so nothing of it is extracted and no update is reported from a
// half-extracted archive.
TEST_F(UpdateCheckTest, ArchivePastTheSizeBoundIsRefusedWhole) {
  test::WriteZipWithZeros(updates_ / "ripperaction.zip", "ripperaction.lst", "4.0.0.6\r\n",
                          kMaxExtractedBytes);
  EXPECT_FALSE(Check("4.0.0.5"));
  EXPECT_TRUE(std::filesystem::is_empty(temp_));
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].status, 200);
}

TEST_F(UpdateCheckTest, UncomparableOfferedVersionRaisesAnError) {
  Offer("4.0.0.5.1");
  EXPECT_THROW(Check("4.0.0.5"), VersionError);
  Offer("v4");
  EXPECT_THROW(Check("4.0.0.5"), VersionError);
}

TEST_F(UpdateCheckTest, ServerThatCannotBeReachedGivesNoUpdate) {
  server_.Stop();
  EXPECT_FALSE(Check("4.0.0.5"));
}

}  // namespace
}  // namespace qm::update
