// The user information of endpoint URLs never reaches the console or an error
// text, and unreadable shared settings are reported instead of passing for
// defaults.
#include <gtest/gtest.h>

#include "RouterTestSupport.hpp"
#include "router/ExtensionLLMAPIService.hpp"
#include "test_support/LoopbackServer.hpp"

using quorbel::ExtensionLLMAPIService;
using router_test::RouterTest;
using test_support::LoopbackServer;
using test_support::ScopedEnv;

namespace {

void configure(const std::string& provider, const std::string& endpoint) {
  auto shared = router_test::suite();
  shared->set("llm_provider", provider);
  shared->set("llm_endpoint", endpoint);
  shared->set("llm_api_key", "k");
  shared->set("llm_model", "m");
}

TEST_F(RouterTest, AnInvalidEndpointIsDescribedWithItsUserInformationMasked) {
  const std::vector<std::pair<std::string, std::string>> endpoints{
      {"ftp://user:secret@host/v1/chat/completions", "ftp://***@host"},
      {"user:secret@localhost:11434", "***@localhost:11434"},  // the scheme forgotten
      {"http://user:sec ret@127.0.0.1:1", "http://***@127.0.0.1:1"},
      {"http:/alice:secret@127.0.0.1:1/v1", "http:/***@127.0.0.1:1/v1"},  // one slash
      {"http://alice:sec\nret@127.0.0.1:1", "http://***@127.0.0.1:1"},
  };
  for (const auto& [endpoint, shown] : endpoints) {
    for (const std::string provider : {"openai", "ollama", "custom"}) {
      configure(provider, endpoint);
      test_support::ConsoleCapture console;
      auto probe = router_test::generate();
      ASSERT_TRUE(probe.error()) << provider << " " << endpoint;
      const std::string description = probe.error()->localizedDescription();
      EXPECT_NE(description.find(shown), std::string::npos) << description;
      EXPECT_EQ(description.find("sec"), std::string::npos) << description;
      EXPECT_EQ(console.joined().find("sec"), std::string::npos) << console.joined();
    }
  }
}

TEST_F(RouterTest, DebugLinesShowEndpointsWithTheirUserInformationMasked) {
  ScopedEnv debug("DEBUG_LOGGING", "true");
  LoopbackServer server;
  server.reply(401, R"({"error":"no"})");
  const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
  const std::string closed = "127.0.0.1:" + std::to_string(test_support::closedLoopbackPort());
  struct Case {
    std::string provider, endpoint, shown;
  } cases[] = {
      {"openai", "http://user:secret@" + hostAndPort + "/v1", "http://***@" + hostAndPort},
      {"ollama", "http://user:secret@" + hostAndPort + "/v1", "http://***@" + hostAndPort},
      {"custom", "http://user:secret@" + hostAndPort + "/v1", "http://***@" + hostAndPort},
      {"openai", "http://user:secret@" + closed, "http://***@" + closed},
      {"openai", "http://secretToken@" + hostAndPort + "/v1", "http://***@" + hostAndPort},  // a token alone
      {"custom", "http:/user:secret@" + hostAndPort + "/v1", "http:/***@" + hostAndPort},
  };
  for (const auto& c : cases) {
    configure(c.provider, c.endpoint);
    test_support::ConsoleCapture console;
    router_test::generate();
    EXPECT_EQ(console.joined().find("secret"), std::string::npos) << c.endpoint << "\n" << console.joined();
    EXPECT_NE(console.joined().find(c.shown), std::string::npos) << c.endpoint << "\n" << console.joined();
  }

  // The worker proxy's address, from the configuration.
  ScopedEnv workerURL("CLOUDFLARE_WORKER_URL", "http://w:secret@" + hostAndPort);
  ScopedEnv workerKey("WORKER_API_KEY", "key");
  router_test::suite()->set("llm_provider", "gemini");
  router_test::suite()->set("current_api_mode", "worker");
  test_support::ConsoleCapture console;
  router_test::generate();
  EXPECT_EQ(console.joined().find("secret"), std::string::npos) << console.joined();
  EXPECT_NE(console.joined().find("http://***@" + hostAndPort), std::string::npos) << console.joined();
}

// The lines that the getters of an unreadable suite wrote to standard error.
std::vector<std::string> unreadableSuiteReports(const std::string& errors) {
  std::vector<std::string> reports;
  for (std::size_t at = errors.find("Cannot read the shared settings"); at != std::string::npos;
       at = errors.find("Cannot read the shared settings", at + 1))
    reports.push_back(errors.substr(at, errors.find('\n', at) - at));
  return reports;
}

TEST_F(RouterTest, AnUnreadableSharedSuiteIsReportedOnceWithItsFileAndCause) {
  auto& service = ExtensionLLMAPIService::shared();
  router_test::suite()->set("llm_provider", "ollama");
  ASSERT_TRUE(router_test::suite()->synchronize());
  EXPECT_EQ(service.currentProvider(), quorbel::ExtensionConfig::LLMProvider::ollama);
  const auto file = platform::UserDefaults::fileForDomain(router_test::kSuiteName);

  router_test::corruptSuiteFile();
  ::testing::internal::CaptureStderr();
  for (int request = 0; request < 3; ++request) {
    EXPECT_EQ(service.currentProvider(), quorbel::ExtensionConfig::LLMProvider::gemini);
    EXPECT_EQ(service.endpoint(), "");
    EXPECT_DOUBLE_EQ(service.timeout(), 30.0);
    EXPECT_EQ(service.maxTokens(), 2048);
  }
  // Another cause is another report.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_EQ(service.apiKey(), "");
  EXPECT_EQ(service.model(), "");
  const auto reports = unreadableSuiteReports(::testing::internal::GetCapturedStderr());
  std::filesystem::remove(file);

  ASSERT_EQ(reports.size(), 2u);
  for (const auto& report : reports) EXPECT_NE(report.find(file.string()), std::string::npos) << report;
  EXPECT_NE(reports[0].find("is not a property list"), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find("Is a directory"), std::string::npos) << reports[1];
}

}  // namespace
