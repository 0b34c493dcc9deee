/*
 * Tests IniFile's reading rules on texts built in memory and on files in a temporary folder. The
 * rules covered are section and key matching, integer parsing through ParseInt32, the read bound,
 * UTF-16 input and OpenError's errno values. Each test holds one rule and checks it on several
 * inputs.
 */
#include "common/IniFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "common/IntegerText.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

TEST(IniFile, FindsKeysOfTheirSectionWithoutRegardToCase) {
  // The input mixes a UTF-8 mark, a key before any header, and CR, LF and CRLF endings. It also
  // has a header with inner blanks, a repeated key, a quoted value and a line without "=".
  const IniFile ini = IniFile::Parse(
      "\xEF\xBB\xBF; settings\r\n"
      "proxy_host=outside\r\n"
      "[Other]\n"
      "proxy_host=other\n"
      "[ param ]\r"
      "  Proxy_Host =  10.0.0.1  \r\n"
      "proxy_host=second\r\n"
      "proxy_login=\"  quoted \"\r\n"
      "proxy_pass=\r\n"
      "not a key line\r\n"
      "adresse_serveur_qm=http://h/a=b");
  // The first proxy_host of Param wins over "second"; neither the header-less one nor [Other]'s
  // one is seen.
  EXPECT_EQ(ini.ReadString("Param", "proxy_host", "d"), "10.0.0.1");
  // The quotes go, but the blanks inside them stay.
  EXPECT_EQ(ini.ReadString("PARAM", "PROXY_LOGIN", "d"), "  quoted ");
  EXPECT_EQ(ini.ReadString("Param", "proxy_pass", "d"), "");
  // Only the first "=" splits, so the URL's own one stays in the value.
  EXPECT_EQ(ini.ReadString("Param", "adresse_serveur_qm", ""), "http://h/a=b");
  EXPECT_EQ(ini.ReadString("Param", "missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("Nope", "proxy_host", "d"), "d");
}

TEST(IniFile, IntegersFallBackWhenTheValueIsNotOne) {
  // f's raw value is " -3"; trimming drops the leading blank before ParseInt32 sees it.
  const IniFile ini = IniFile::Parse("[Param]\na=1\nb=0\nc=yes\nd=0x10\ne=\nf= -3\n");
  EXPECT_EQ(ini.ReadInteger("Param", "a", 0), 1);
  EXPECT_EQ(ini.ReadInteger("Param", "b", 7), 0);
  EXPECT_EQ(ini.ReadInteger("Param", "c", 0), 0);
  // A "0x" prefix is read as hexadecimal: 0x10 is 16.
  EXPECT_EQ(ini.ReadInteger("Param", "d", 0), 16);
  // An empty value is present but is not a number, so the fallback is returned.
  EXPECT_EQ(ini.ReadInteger("Param", "e", 5), 5);
  EXPECT_EQ(ini.ReadInteger("Param", "f", 0), -3);
  EXPECT_EQ(ini.ReadInteger("Param", "g", 9), 9);
}

TEST(IniFile, MissingFileIsEmptyAndHugeFileIsReadUpToItsBound) {
  test::TempDir dir;
  EXPECT_EQ(IniFile::Load(dir / "none.ini").ReadString("Param", "k", "d"), "d");
  std::string big = "[Param]\nk=v\n";
  // The run of ';' fills the whole bound, so "late=x" lies past kMaxFileBytes and is never read.
  big.append(IniFile::kMaxFileBytes, ';');
  big += "\nlate=x\n";
  test::WriteFile(dir / "big.ini", big);
  const IniFile ini = IniFile::Load(dir / "big.ini");
  EXPECT_EQ(ini.ReadString("Param", "k", "d"), "v");
  EXPECT_EQ(ini.ReadString("Param", "late", "d"), "d");
}

// Notepad's "Unicode" (UTF-16 with its byte order mark, either order) reads like the
// same text in UTF-8.
TEST(IniFile, AFileSavedAsUtf16IsReadAsItsText) {
  const std::u16string text = u"[Param]\r\nadresse_serveur_qm=http://h\r\nnom=Été\r\n";
  for (const bool little : {true, false}) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    // Each UTF-16 unit is split into its two bytes, in the order the mark announces.
    for (const char16_t unit : text) {
      const char low = static_cast<char>(unit & 0xFF);
      const char high = static_cast<char>(unit >> 8);
      bytes += little ? std::string{low, high} : std::string{high, low};
    }
    const IniFile ini = IniFile::Parse(bytes);
    EXPECT_TRUE(ini.HasSection("param")) << little;
    EXPECT_EQ(ini.ReadString("Param", "adresse_serveur_qm", ""), "http://h") << little;
    // É and é come back as their UTF-8 bytes.
    EXPECT_EQ(ini.ReadString("Param", "nom", ""), "\xC3\x89t\xC3\xA9") << little;
  }
  // A key line alone creates no section.
  EXPECT_FALSE(IniFile::Parse("adresse_serveur_qm=http://h\n").HasSection("Param"));
}

TEST(IniFile, OpenErrorTellsAMissingFileAndOneThatCannotBeRead) {
  test::TempDir dir;
  test::WriteFile(dir / "config.ini", "[Param]\n");
  std::filesystem::create_directory(dir / "folder.ini");
  EXPECT_EQ(IniFile::OpenError(dir / "config.ini"), 0);
  EXPECT_EQ(IniFile::OpenError(dir / "none.ini"), ENOENT);
  // A folder opens for reading, but its first read fails, giving EISDIR.
  EXPECT_EQ(IniFile::OpenError(dir / "folder.ini"), EISDIR);
}

TEST(ParseInt32, AcceptsDecimalAndHexWithinRangeOnly) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"  7", 7},
      {"+5", 5},
      {"-5", -5},
      {"$ff", 255},
      {"0X1A", 26},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12 ", std::nullopt},
      {"1.5", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  // Leading blanks and a "$" or "0x" hex prefix are accepted. Trailing blanks, fractions, a sign
  // or prefix without digits, and anything beyond int32_t are rejected.
  for (const Case& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace qm
