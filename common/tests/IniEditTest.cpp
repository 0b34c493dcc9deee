// Setting one key of a settings file: the rest of the file kept, and what IniFile
// then reads.
#include "common/IniEdit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/IniFile.h"

namespace qm {
namespace {

// Writes `before` to a temporary file named after the run's random seed and sets
// Param/decalage_lecture to 667. It then returns the whole file afterwards and removes it.
std::string Edited(const std::string& before) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("ini-edit-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".ini");
  { std::ofstream(path, std::ios::binary) << before; }
  EXPECT_TRUE(SetIniValue(path, "Param", "decalage_lecture", "667"));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  return text.str();
}

TEST(IniEdit, OneKeySetAndEverythingElseKept) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // The expected outputs show CRLF rewritten as LF, a key matched across case and blanks, and
  // comments and other sections kept. They also show a new key placed before the blank line that
  // ends its section.
  const std::vector<Case> cases = {
      {"no file", "", "[Param]\ndecalage_lecture=667\n"},
      {"the key replaced in its section, another section's alike left",
       "[Autre]\ndecalage_lecture=1\n[param]\n; note\n DECALAGE_LECTURE = 6\nx=1\n",
       "[Autre]\ndecalage_lecture=1\n[param]\n; note\ndecalage_lecture=667\nx=1\n"},
      {"added after the section's last line, before the next section",
       "[Param]\r\nadresse_serveur_qm=http://h\r\n\r\n[Autre]\r\ny=2\r\n",
       "[Param]\nadresse_serveur_qm=http://h\ndecalage_lecture=667\n\n[Autre]\ny=2\n"},
      {"an empty section", "[Param]\n", "[Param]\ndecalage_lecture=667\n"},
      {"no such section", "[Autre]\ny=2", "[Autre]\ny=2\n[Param]\ndecalage_lecture=667\n"},
  };
  for (const Case& c : cases) {
    const std::string after = Edited(c.before);
    EXPECT_EQ(after, c.after) << c.what;
    // Each result must also read back through IniFile, so that writer and reader agree on section
    // and key matching.
    EXPECT_EQ(IniFile::Parse(after).ReadInteger("Param", "decalage_lecture", 0), 667) << c.what;
  }
}

}  // namespace
}  // namespace qm
