// What the console and the log write of a line: no address's user
// information, and no control character that the terminal would act on.
#include <gtest/gtest.h>

#include "foundation/Console.hpp"
#include "foundation/OSLog.hpp"
#include "test_support/TestEnvironment.hpp"

namespace {

struct LineCase {
  const char* name;
  std::string line;
  std::string shown;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const std::string kESC = "\x1B";

std::vector<LineCase> lineCases() {
  return {
      {"PlainLineUnchanged", "🚀 ExtensionLLMAPIService: Sending\trequest", "🚀 ExtensionLLMAPIService: Sending\trequest"},
      {"WindowTitleChange", "Copied to pasteboard: " + kESC + "]0;pwned\x07" + "Hi...",
       "Copied to pasteboard: \\u{1B}]0;pwned\\u{7}Hi..."},
      {"ScreenClear", "Response preview: " + kESC + "[2J" + kESC + "[H", "Response preview: \\u{1B}[2J\\u{1B}[H"},
      {"LineBreakFakingALogLine", "Content preview: ok\r\n✅ ExtensionLLMAPIService: Worker verified",
       "Content preview: ok\\r\\n✅ ExtensionLLMAPIService: Worker verified"},
      {"BidiOverride", "Answer: \u202Etxt.exe\u202C", "Answer: \\u{202E}txt.exe\\u{202C}"},
      {"EightBitControlSequenceIntroducer", "Answer: \u009B2J", "Answer: \\u{9B}2J"},
      {"InvalidUTF8Byte", "Answer: \x9B" "2J", "Answer: \uFFFD2J"},
      {"PasswordInAnAddress", "  🌐 Endpoint: 'http:/alice:PASSWORD@host/v1'", "  🌐 Endpoint: 'http:/***@host/v1'"},
      // The password is found before its line break is escaped.
      {"PasswordHoldingALineBreak", "URL: http://alice:PASS\nWORD@host/v1", "URL: http://***@host/v1"},
  };
}

class ConsoleLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLine, IsWrittenMaskedAndEscaped) {
  test_support::ConsoleCapture console;
  platform::console::print(GetParam().line);
  EXPECT_EQ(console.lines(), std::vector<std::string>{GetParam().shown});
}

INSTANTIATE_TEST_SUITE_P(Lines, ConsoleLine, ::testing::ValuesIn(lineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Tests read the messages as logged; standard error shows them.
class LogLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LogLine, IsWrittenMaskedAndEscaped) {
  ::testing::internal::CaptureStderr();
  platform::OSLog("tesvarin.quorbel", "Tests").log(platform::LogType::error, GetParam().line);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[tesvarin.quorbel:Tests] <Error> " + GetParam().shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, LogLine, ::testing::ValuesIn(lineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
