// What the web engine's notices leave on the terminal: its set-up report and its sandbox
// note are dropped, every other message still reaches standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/window/WebEngineNotices.h"
#include "tests/support/TestSupport.h"

namespace qm::window {
namespace {

Q_LOGGING_CATEGORY(kWebEngineContext, "qt.webenginecontext")

// Standard error of this process while `body` runs.
template <typename Body>
std::string StandardError(Body body) {
  const test::TempDir dir;
  const std::string file = (dir.path() / "stderr.txt").string();
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  FILE* capture = std::fopen(file.c_str(), "w");
  dup2(fileno(capture), STDERR_FILENO);
  body();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::fclose(capture);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WebEngineNoticesTest, TheSetUpReportAndTheSandboxNoteAreLeftOutAndNothingElse) {
  TaireRapportDuMoteurWeb();
  TaireNoteDuBacASable();
  TaireNoteDuBacASable();  // a second call changes nothing
  const std::string text = StandardError([] {
    qCInfo(kWebEngineContext) << "GL Type: desktop";
    qInfo("Sandboxing disabled by user.");
    qWarning("Sandboxing disabled by user. (and more)");
    qCWarning(kWebEngineContext) << "a real problem";
    qInfo("Quavermill");
  });
  EXPECT_EQ(text.find("GL Type"), std::string::npos) << text;
  EXPECT_EQ(text.find("Sandboxing disabled by user.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Sandboxing disabled by user. (and more)"), std::string::npos) << text;
  EXPECT_NE(text.find("a real problem"), std::string::npos) << text;
  EXPECT_NE(text.find("Quavermill"), std::string::npos) << text;
}

}  // namespace
}  // namespace qm::window
