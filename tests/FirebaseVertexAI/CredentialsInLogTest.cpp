// A base address with user information (VERTEXAI_BASE_URL of a private
// deployment) never shows its user name or password: not in the error line
// that the client logs without debug logging, not in an error text.
#include <gtest/gtest.h>

#include "FirebaseVertexAI/APIConfig.hpp"
#include "FirebaseVertexAI/VertexAI.hpp"
#include "VertexTestSupport.hpp"
#include "firebase_core/FIRLogger.hpp"
#include "firebase_core/GULLogger.hpp"
#include "foundation/OSLog.hpp"
#include "test_doubles/VertexAIBackend.hpp"
#include "test_support/TestEnvironment.hpp"

namespace firebase::vertexai {
namespace {

using testing::Delivered;

class CredentialsInLogTest : public testing::ConfiguredAppTest {
 protected:
  void SetUp() override {
    test_support::resetDefaults();
    ConfiguredAppTest::SetUp();
  }
};

TEST_F(CredentialsInLogTest, TheStatusErrorLineShowsTheBaseAddressWithoutUserInformation) {
  test_doubles::VertexAIBackend backend;
  // The reply's own payload line quotes an address written with JSON's escapes.
  backend.server.reply(500, R"({"error":{"code":500,"message":"down: http:\/\/db:dbsecret@db\/x","status":"INTERNAL"}})");
  const std::string hostAndPort = backend.server.baseURL().substr(std::string_view("http://").size());
  test_support::ScopedEnv base(kBaseURLVariable, "http://vertex:secret@" + hostAndPort);
  FIRLoggerResetForTesting();  // as the programs log: errors only, no debug logging
  platform::oslog::setSink({});
  ::testing::internal::CaptureStderr();
  auto model = *(*VertexAI::vertexAI(nullptr, "us-central1"))->generativeModel("gemini-2.0-flash-lite", {180});
  Delivered<GenerateContentResponse> delivered;
  model->generateContent("Hi", delivered.queue, delivered.completion());
  const bool answered = delivered.wait().has_value();
  GULLoggerDrain();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answered);
  ASSERT_EQ(backend.server.requestCount(), 1u);

  const std::size_t line = log.find(messageIdentifier(VertexLogMessageCode::loadRequestResponseError));
  ASSERT_NE(line, std::string::npos) << log;
  EXPECT_NE(log.find("URL: http://***@" + hostAndPort + "/", line), std::string::npos) << log;
  EXPECT_NE(log.find(messageIdentifier(VertexLogMessageCode::loadRequestResponseErrorPayload)), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

TEST_F(CredentialsInLogTest, AnUnusableBaseAddressIsNamedWithoutUserInformation) {
  test_support::ScopedEnv base(kBaseURLVariable, "http://vertex:secret@127.0.0.1:9/");
  auto address = requestBaseAddress(APIConfig::Service::Endpoint::firebaseVertexAIProd);
  ASSERT_FALSE(address);
  EXPECT_EQ(address.error()->localizedDescription(),
            "VERTEXAI_BASE_URL must be an http or https address without a trailing \"/\"; it is "
            "\"http://***@127.0.0.1:9/\".");
  test_support::ScopedEnv broken(kBaseURLVariable, "http://alice:PwSec retF/x@127.0.0.1:9/");
  EXPECT_EQ(requestBaseAddress(APIConfig::Service::Endpoint::firebaseVertexAIProd).error()->localizedDescription(),
            "VERTEXAI_BASE_URL must be an http or https address without a trailing \"/\"; it is "
            "\"http://***@127.0.0.1:9/\".");
}

}  // namespace
}  // namespace firebase::vertexai
