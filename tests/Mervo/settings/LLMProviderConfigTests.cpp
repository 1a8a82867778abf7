#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "foundation/Json.hpp"
#include "SettingsTestSupport.hpp"
#include "settings/LLMProviderConfig.hpp"

using mervo::LLMProvider;
using mervo::LLMProviderConfig;
using platform::PropertyValue;
using settings_test::SettingsTest;

namespace {

class LLMProviderConfigTest : public SettingsTest {
 protected:
  // What a store holds under the seven provider keys.
  struct Stored {
    std::optional<PropertyValue> provider, apiKey, endpoint, model, customModel, timeout, maxTokens;
    bool operator==(const Stored&) const = default;
  };
  static Stored stored(platform::UserDefaults& store) {
    return {store.object("llm_provider"), store.object("llm_api_key"), store.object("llm_endpoint"),
            store.object("llm_model"),    store.object("llm_custom_model"), store.object("llm_timeout"),
            store.object("llm_max_tokens")};
  }
  static void storeInStandard(const std::string& provider, const std::string& key, const std::string& endpoint,
                              const std::string& model) {
    standard().set("llm_provider", provider);
    standard().set("llm_api_key", key);
    standard().set("llm_endpoint", endpoint);
    standard().set("llm_model", model);
    standard().synchronize();
  }
  static std::string storedProvider(platform::UserDefaults& store) {
    return store.string("llm_provider").value_or("<none>");
  }
};

}  // namespace

TEST_F(LLMProviderConfigTest, FirstLaunchSavesTheBuiltInProviderToBothStores) {
  test_support::ConsoleCapture console;
  LLMProviderConfig config;
  config.applyLaunchProviderPolicy();  // as the application's start-up does

  auto lines = console.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "✅ Built-in AI has been set as the default LLM provider"), 2);
  rereadStoresFromDisk();
  Stored expected{PropertyValue("gemini"), PropertyValue(""), PropertyValue(""), PropertyValue("gemini-2.0-flash-lite"),
                  PropertyValue(""),       PropertyValue(30.0), PropertyValue(std::int64_t{2048})};
  EXPECT_EQ(stored(standard()), expected);
  EXPECT_EQ(stored(suite()), expected);
  EXPECT_FALSE(*config.hasUnsavedChanges);
}

TEST_F(LLMProviderConfigTest, LoadingAppliesTheLoadedProvidersDefaultsWithoutWriting) {
  storeInStandard("openai", "sk-1", "https://proxy.example/v1", "gpt-4o-mini");
  standard().set("llm_custom_model", "mine");
  standard().set("llm_timeout", -5.0);
  standard().set("llm_max_tokens", 0);
  standard().synchronize();

  LLMProviderConfig config;
  EXPECT_EQ(*config.currentProvider, LLMProvider::openai);
  EXPECT_EQ(*config.endpoint, "https://api.openai.com/v1");
  EXPECT_EQ(*config.selectedModel, "gpt-4o");
  EXPECT_EQ(*config.apiKey, "sk-1");  // openai keeps its key
  EXPECT_EQ(*config.customModelName, "mine");
  EXPECT_EQ(*config.timeout, -5.0);   // negative values are kept
  EXPECT_EQ(*config.maxTokens, 2048);  // zero means unset
  EXPECT_FALSE(*config.hasUnsavedChanges);
  EXPECT_EQ(standard().string("llm_endpoint"), "https://proxy.example/v1");
  EXPECT_FALSE(suite().object("llm_provider"));

  // The launch policy then makes the built-in provider current in both stores.
  config.applyLaunchProviderPolicy();
  EXPECT_EQ(*config.currentProvider, LLMProvider::gemini);
  EXPECT_EQ(*config.apiKey, "");
  EXPECT_EQ(*config.endpoint, "");
  EXPECT_EQ(*config.selectedModel, "gemini-2.0-flash-lite");
  rereadStoresFromDisk();
  for (auto* store : {&standard(), &suite()}) {
    EXPECT_EQ(storedProvider(*store), "gemini");
    EXPECT_EQ(store->string("llm_api_key"), "");
    EXPECT_EQ(store->string("llm_custom_model"), "mine");
    EXPECT_EQ(store->object("llm_timeout"), PropertyValue(-5.0));
  }
}

TEST_F(LLMProviderConfigTest, LoadingDefaultsPerProvider) {
  struct Case {
    std::string provider;
    LLMProvider expected;
    std::string endpoint, model, key;
  } cases[] = {
      {"ollama", LLMProvider::ollama, "http://localhost:11434", "llama3.2", ""},     // key cleared
      {"custom", LLMProvider::custom, "", "stored-model", "sk-1"},                    // stored model stays
      {"Gemini", LLMProvider::gemini, "", "gemini-2.0-flash-lite", ""},               // unknown: stays gemini
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider);
    test_support::resetDefaults();
    storeInStandard(c.provider, "sk-1", "http://stored:1", "stored-model");
    LLMProviderConfig config;
    EXPECT_EQ(*config.currentProvider, c.expected);
    EXPECT_EQ(*config.endpoint, c.endpoint);
    EXPECT_EQ(*config.selectedModel, c.model);
    EXPECT_EQ(*config.apiKey, c.key);
  }
}

TEST_F(LLMProviderConfigTest, ChangeHookSavesTheBuiltInProviderAtOnceAndTracksTheOthers) {
  struct Edit {
    const char* name;
    std::function<void(LLMProviderConfig&)> apply, revert;
  } edits[] = {
      {"apiKey", [](auto& c) { c.apiKey = "sk-edit"; }, [](auto& c) { c.apiKey.set(""); }},
      {"endpoint", [](auto& c) { c.endpoint.set("http://edited:1"); }, [](auto& c) { c.endpoint = std::string(mervo::defaultEndpoint(*c.currentProvider)); }},
      {"timeout", [](auto& c) { c.timeout = 45.0; }, [](auto& c) { c.timeout.set(30.0); }},
      {"maxTokens", [](auto& c) { c.maxTokens.set(512); }, [](auto& c) { c.maxTokens = 2048; }},
      {"customModelName", [](auto& c) { c.customModelName = "m"; }, [](auto& c) { c.customModelName = ""; }},
  };
  for (auto provider : mervo::allCases<LLMProvider>()) {
    for (const auto& edit : edits) {
      SCOPED_TRACE(std::string(mervo::rawValue(provider)) + " " + edit.name);
      test_support::resetDefaults();
      LLMProviderConfig config;
      config.switchProvider(provider);
      config.saveConfigurationManually();
      ASSERT_FALSE(*config.hasUnsavedChanges);
      auto before = stored(suite());

      edit.apply(config);
      rereadStoresFromDisk();
      if (provider == LLMProvider::gemini) {
        EXPECT_NE(stored(suite()), before);  // written at once
        EXPECT_EQ(stored(standard()), stored(suite()));
        EXPECT_FALSE(*config.hasUnsavedChanges);
      } else {
        EXPECT_EQ(stored(suite()), before);  // waits for Save
        EXPECT_TRUE(*config.hasUnsavedChanges);
        edit.revert(config);
        EXPECT_FALSE(*config.hasUnsavedChanges);  // back to what was saved
        edit.apply(config);
        config.saveConfigurationManually();
        EXPECT_FALSE(*config.hasUnsavedChanges);
        rereadStoresFromDisk();
        EXPECT_NE(stored(suite()), before);
        EXPECT_EQ(stored(standard()), stored(suite()));
      }
    }
  }
}

TEST_F(LLMProviderConfigTest, SwitchingToAnExternalProviderStaysUnsavedUntilSave) {
  LLMProviderConfig config;
  config.switchProvider(LLMProvider::ollama);
  EXPECT_EQ(*config.endpoint, "http://localhost:11434");
  EXPECT_EQ(*config.selectedModel, "llama3.2");
  EXPECT_EQ(*config.apiKey, "");
  // Nothing was written, so the screen must offer Save, even though
  // Ollama's defaults need no edit.
  EXPECT_TRUE(*config.hasUnsavedChanges);
  rereadStoresFromDisk();
  EXPECT_EQ(storedProvider(standard()), "gemini");
  EXPECT_EQ(storedProvider(suite()), "gemini");

  config.saveConfigurationManually();
  EXPECT_FALSE(*config.hasUnsavedChanges);
  rereadStoresFromDisk();
  EXPECT_EQ(storedProvider(standard()), "ollama");
  EXPECT_EQ(storedProvider(suite()), "ollama");
  EXPECT_EQ(suite().string("llm_endpoint"), "http://localhost:11434");

  // Choosing the saved provider again with the same defaults is no change.
  config.switchProvider(LLMProvider::ollama);
  EXPECT_FALSE(*config.hasUnsavedChanges);

  // Back to the built-in provider: saved at once.
  config.switchProvider(LLMProvider::gemini);
  rereadStoresFromDisk();
  EXPECT_EQ(storedProvider(suite()), "gemini");

  // And out again: the stores name gemini now, so this is unsaved, although
  // everything matches what Ollama had when it was last saved.
  config.switchProvider(LLMProvider::ollama);
  EXPECT_TRUE(*config.hasUnsavedChanges);
}

// The compose assistant reads only the shared suite: a save that did not
// reach it stays unsaved and says why, whether the suite could not be opened
// at all or its file went bad while the window was open.
TEST_F(LLMProviderConfigTest, ASaveTheSuiteDidNotTakeStaysUnsavedAndSaysWhy) {
  const auto suiteFile = platform::UserDefaults::fileForDomain(settings_test::kSuiteName);
  const std::string handEdited = "<plist><dict><key>llm_provider</key><string>openai</dict></plist>";  // a typo
  struct Case {
    const char* name;
    std::function<void()> breakTheSuite;
    const char* reason;
  } cases[] = {
      {"unreadable before the first save", [&] { std::ofstream(suiteFile) << handEdited; }, "is not a property list"},
      {"unreadable since it was opened",
       [&] {
         suite();  // opened (and cached) while still readable
         std::ofstream(suiteFile) << handEdited;
       },
       "is not a property list"},
      {"a name that is no suite", [&] { setEnv("APP_GROUP_ID", "../escape"); }, "is not usable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::resetDefaults();
    setEnv("APP_GROUP_ID", std::nullopt);
    LLMProviderConfig config;
    c.breakTheSuite();
    const std::string suiteBefore = test_support::readFile(suiteFile);
    config.switchProvider(LLMProvider::custom);
    config.endpoint = std::string("https://llm.example/v1");
    config.saveConfigurationManually();
    EXPECT_TRUE(*config.hasUnsavedChanges);
    ASSERT_TRUE(*config.saveFailure);
    EXPECT_NE(config.saveFailure.get()->find(c.reason), std::string::npos) << config.saveFailure.get().value_or("");
    // Mervo's own defaults take the values, as they always do. (Read as they
    // are: forgetting the stores now would leave the suite's waiting values
    // to a store no one holds.)
    EXPECT_EQ(storedProvider(standard()), "custom");
    EXPECT_EQ(test_support::readFile(suiteFile), suiteBefore);

    // Mended, the next save lands and clears the failure.
    std::filesystem::remove(suiteFile);
    setEnv("APP_GROUP_ID", std::nullopt);
    config.saveConfigurationManually();
    EXPECT_FALSE(*config.hasUnsavedChanges);
    EXPECT_EQ(*config.saveFailure, std::nullopt);
    rereadStoresFromDisk();
    EXPECT_EQ(storedProvider(suite()), "custom");
    EXPECT_EQ(suite().string("llm_endpoint"), "https://llm.example/v1");
  }
}

// The built-in provider saves every change at once; one that did not land
// shows as unsaved, so the screen offers Save.
TEST_F(LLMProviderConfigTest, AnImmediateSaveTheSuiteDidNotTakeLeavesTheBuiltInProviderUnsaved) {
  LLMProviderConfig config;
  suite();
  std::ofstream(platform::UserDefaults::fileForDomain(settings_test::kSuiteName)) << "not a property list";
  config.timeout = 45.0;
  EXPECT_TRUE(*config.hasUnsavedChanges);
  EXPECT_TRUE(*config.saveFailure);

  std::filesystem::remove(platform::UserDefaults::fileForDomain(settings_test::kSuiteName));
  config.timeout = 50.0;
  EXPECT_FALSE(*config.hasUnsavedChanges);
  EXPECT_EQ(*config.saveFailure, std::nullopt);
  rereadStoresFromDisk();
  EXPECT_EQ(suite().doubleValue("llm_timeout"), 50.0);
}

// A failed save leaves its values in Mervo's own defaults and waiting for the
// suite, so coming back to the last saved values is no way back to "Saved":
// until a save lands, the stores hold something the screen no longer shows.
TEST_F(LLMProviderConfigTest, AfterAFailedSaveTheLastSavedValuesAreStillUnsaved) {
  const auto suiteFile = platform::UserDefaults::fileForDomain(settings_test::kSuiteName);
  struct Case {
    const char* name;
    std::function<void(LLMProviderConfig&)> failedChange;
    std::function<void(LLMProviderConfig&)> backToTheSavedValues;
  } cases[] = {
      {"a key typed and taken back",
       [](LLMProviderConfig& config) {
         config.apiKey = std::string("sk-firstX");
         config.saveConfigurationManually();
       },
       [](LLMProviderConfig& config) { config.apiKey = std::string("sk-first"); }},
      {"the built-in service chosen, then the saved provider again",
       [](LLMProviderConfig& config) { config.switchProvider(LLMProvider::gemini); },
       [](LLMProviderConfig& config) {
         config.switchProvider(LLMProvider::openai);
         config.apiKey = std::string("sk-first");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::resetDefaults();
    LLMProviderConfig config;
    config.switchProvider(LLMProvider::openai);
    config.apiKey = std::string("sk-first");
    config.saveConfigurationManually();
    ASSERT_FALSE(*config.hasUnsavedChanges);
    { std::ofstream(suiteFile) << "<plist><dict><key>x</key><strin>1</string></dict></plist>"; }

    c.failedChange(config);
    ASSERT_TRUE(*config.saveFailure);
    c.backToTheSavedValues(config);
    EXPECT_TRUE(*config.hasUnsavedChanges);

    std::filesystem::remove(suiteFile);
    config.saveConfigurationManually();
    EXPECT_FALSE(*config.hasUnsavedChanges);
    rereadStoresFromDisk();
    for (auto* store : {&standard(), &suite()}) {
      EXPECT_EQ(storedProvider(*store), "openai");
      EXPECT_EQ(store->string("llm_api_key"), "sk-first");
    }
  }
}

TEST_F(LLMProviderConfigTest, ValidationMessagesInOrder) {
  using Messages = std::vector<std::string>;
  struct Case {
    LLMProvider provider;
    std::string apiKey, endpoint, model, customModel;
    Messages expected;
  } cases[] = {
      {LLMProvider::gemini, "", "", "", "", {}},
      {LLMProvider::openai, "", "", "", "",
       {"OpenAI API key is required", "OpenAI endpoint is required", "Model selection is required"}},
      {LLMProvider::openai, "", "", "gpt-4o", "", {"OpenAI API key is required", "OpenAI endpoint is required"}},
      {LLMProvider::openai, "k", " ", "gpt-4o", "", {}},  // blanks count as content
      {LLMProvider::ollama, "", "", "", "", {"Ollama endpoint is required", "Model name is required"}},
      {LLMProvider::ollama, "", "http://h:1", "", "mine", {}},
      {LLMProvider::custom, "", "", "", "", {"Custom API endpoint is required", "Model name is required"}},
      {LLMProvider::custom, "", " ", "", "m", {}},
  };
  LLMProviderConfig config;
  for (const auto& c : cases) {
    config.switchProvider(c.provider);
    config.apiKey = c.apiKey;
    config.endpoint = c.endpoint;
    config.selectedModel = c.model;
    config.customModelName = c.customModel;
    EXPECT_EQ(config.validateConfiguration(), c.expected) << mervo::rawValue(c.provider);
  }
}

TEST_F(LLMProviderConfigTest, EffectiveModelAndKeyPerProvider) {
  setEnv("GEMINI_MODEL", "gemini-test");
  setEnv("GOOGLE_API_KEY", "g-key");
  LLMProviderConfig config;
  config.apiKey = "ignored";
  config.customModelName = "typed";
  EXPECT_EQ(config.effectiveModel(), "gemini-test");
  EXPECT_EQ(config.effectiveAPIKey(), "g-key");
  setEnv("WORKER_API_KEY", "w");
  setEnv("CLOUDFLARE_WORKER_URL", "https://worker.example");
  EXPECT_EQ(config.effectiveAPIKey(), "");  // the worker carries its own key

  config.switchProvider(LLMProvider::openai);
  config.apiKey = "sk-1";
  config.customModelName = "typed";
  EXPECT_EQ(config.effectiveModel(), "gpt-4o");
  EXPECT_EQ(config.effectiveAPIKey(), "sk-1");
  config.selectedModel = "";
  EXPECT_EQ(config.effectiveModel(), "typed");
  config.switchProvider(LLMProvider::custom);
  config.selectedModel = "gpt-4o";
  EXPECT_EQ(config.effectiveModel(), "typed");
}

TEST_F(LLMProviderConfigTest, RequestBuildersFollowTheWireFormats) {
  LLMProviderConfig config;
  config.switchProvider(LLMProvider::openai);
  config.endpoint = "http://host:1/v1";
  config.apiKey = "";
  config.maxTokens = 100;
  config.timeout = 12.0;

  auto openai = config.buildOpenAIRequest("P", std::string());
  ASSERT_TRUE(openai);
  EXPECT_EQ(openai->provider, LLMProvider::openai);
  EXPECT_EQ(openai->url, "http://host:1/v1/chat/completions");
  EXPECT_EQ(openai->headers, (std::map<std::string, std::string>{{"Authorization", "Bearer "},
                                                                  {"Content-Type", "application/json"}}));
  EXPECT_EQ(openai->timeout, 12.0);
  EXPECT_EQ(*platform::json::parse(openai->body), platform::json::Value::parse(R"({
    "model": "gpt-4o", "max_tokens": 100, "temperature": 0.7,
    "messages": [{"role": "system", "content": ""}, {"role": "user", "content": "P"}]})"));

  config.switchProvider(LLMProvider::ollama);
  config.endpoint = "http://host:2";
  auto ollama = config.buildOllamaRequest("P", std::string("S"));
  ASSERT_TRUE(ollama);
  EXPECT_EQ(ollama->url, "http://host:2/api/generate");
  EXPECT_EQ(ollama->headers, (std::map<std::string, std::string>{{"Content-Type", "application/json"}}));
  EXPECT_EQ(*platform::json::parse(ollama->body), platform::json::Value::parse(R"({
    "model": "llama3.2", "prompt": "S\n\nUser: P\nAssistant:", "stream": false,
    "options": {"temperature": 0.7, "num_predict": 100}})"));
  EXPECT_EQ((*platform::json::parse(config.buildOllamaRequest("P", std::nullopt)->body))["prompt"], "P");

  config.switchProvider(LLMProvider::custom);
  config.customModelName = "m";
  struct PathCase {
    std::string endpoint, url;
  } paths[] = {
      {"http://h/v1/", "http://h/v1/chat/completions"},
      {"http://h/v1/completions", "http://h/v1/completions"},
      {"http://h/v1/chat/completions", "http://h/v1/chat/completions"},
  };
  for (const auto& p : paths) {
    config.endpoint = p.endpoint;
    EXPECT_EQ(config.buildCustomRequest("P", std::nullopt)->url, p.url);
  }
  config.apiKey = "";
  auto custom = config.buildCustomRequest("P", std::string());
  ASSERT_TRUE(custom);
  EXPECT_FALSE(custom->headers.contains("Authorization"));
  EXPECT_EQ((*platform::json::parse(custom->body))["messages"].size(), 1u);  // an empty system prompt is left out
  config.apiKey = "sk-2";
  EXPECT_EQ(config.buildCustomRequest("P", std::nullopt)->headers.at("Authorization"), "Bearer sk-2");

  // A prompt that cannot be written as JSON gives no request.
  EXPECT_FALSE(config.buildCustomRequest("\xff", std::nullopt));
  EXPECT_FALSE(config.buildOpenAIRequest("\xff", std::nullopt));
  EXPECT_FALSE(config.buildOllamaRequest("\xff", std::nullopt));
}

// The start-up summary and the custom builder print endpoints as typed; their
// user information never shows, whatever its form.
TEST_F(LLMProviderConfigTest, DebugLinesShowEndpointsWithoutTheirUserInformation) {
  setEnv("DEBUG_LOGGING", "true");
  struct Case {
    std::string endpoint, shown;
  } cases[] = {
      {"http://alice:secret@host/v1", "http://***@host/v1"},
      {"http:/alice:secret@host/v1", "http:/***@host/v1"},
      {"http://secretToken@host/v1", "http://***@host/v1"},
      {"http://alice:sec\nret@host/v1", "http://***@host/v1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    storeInStandard("custom", "k", c.endpoint, "m");
    rereadStoresFromDisk();
    test_support::ConsoleCapture console;
    LLMProviderConfig config;
    EXPECT_TRUE(console.contains("  🌐 Endpoint: '" + c.shown + "'")) << console.joined();
    config.endpoint = c.endpoint;
    ASSERT_TRUE(config.buildCustomRequest("P", std::nullopt));
    EXPECT_TRUE(console.contains("  🔧 Auto-appended '/chat/completions' to endpoint: " + c.shown + "/chat/completions"))
        << console.joined();
    EXPECT_EQ(console.joined().find("sec"), std::string::npos) << console.joined();
  }
}
