#pragma once

#include <string>

#include "test_support/ScriptedHTTPServer.hpp"
#include "test_support/TempDir.hpp"

namespace test_doubles {

// The project and key of the options list the programs ship.
inline constexpr const char* kShippedProjectID = "quorbel-sample";
inline constexpr const char* kShippedAPIKey = "AIzaSyA-made-up-key-not-real-0000000000";
inline constexpr const char* kShippedAppID = "1:123456789012:ios:0a1b2c3d4e5f60718293a4";

// Stands in for Vertex AI on the direct road: a server on 127.0.0.1 that
// every request of the client reaches while this lives (VERTEXAI_BASE_URL
// points at it), answering what the test sets.
class VertexAIBackend {
 public:
  VertexAIBackend();

  test_support::ScriptedHTTPServer server;

  // Every request gets status 200 with one candidate holding the text.
  void answer(const std::string& text);

  // The path a generate call of the model takes with the shipped options.
  static std::string generatePath(const std::string& model);

 private:
  test_support::ScopedEnv baseURL_;
};

// A generate-content response of one candidate with one text part.
std::string responseWithText(const std::string& text, const std::string& finishReason = "STOP");

// Starts from no app and no Vertex AI instance.
void resetApps();
// Copies the shipped options list into the test bundle and configures the
// default app from it, as the programs do.
void configureDefaultAppFromShippedOptions();
// Configures the default app from the shipped options without one key
// ("PROJECT_ID", "API_KEY").
void configureDefaultAppWithout(const std::string& optionsKey);

}  // namespace test_doubles
