// The user information of addresses, in whatever form people type them,
// never shows in a printed line or an error text.
#include <gtest/gtest.h>

#include "foundation/URLCredentials.hpp"

namespace {

struct MaskingCase {
  const char* name;
  std::string text;
  std::string shown;
};
void PrintTo(const MaskingCase& c, std::ostream* os) { *os << c.name; }

class URLCredentials : public ::testing::TestWithParam<MaskingCase> {};

TEST_P(URLCredentials, AreShownAsStars) {
  EXPECT_EQ(platform::withURLCredentialsMasked(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    AddressesWithUserInformation, URLCredentials,
    ::testing::Values(
        MaskingCase{"UserAndPassword", "http://user:secret@host/v1", "http://***@host/v1"},
        MaskingCase{"TokenAsTheUserNameAlone", "http://TOKEN@host", "http://***@host"},
        MaskingCase{"TokenBeforeADummyPassword", "https://TOKEN:x-oauth-basic@host/repo", "https://***@host/repo"},
        MaskingCase{"EmptyPassword", "http://user:@host", "http://***@host"},
        MaskingCase{"PasswordHoldingAnAt", "http://user:p@ss@host", "http://***@host"},
        MaskingCase{"PasswordHoldingASlash", "http://user:pa/ss@host/v1", "http://***@host/v1"},
        MaskingCase{"PasswordHoldingASchemeMark", "http://u:a://b@h", "http://***@h"},
        // After the first "@" stands no host and port, so the password goes on.
        MaskingCase{"PasswordHoldingAnAtAColonASlashAHashAndAQuestionMark",
                    "'http://alice:p@ss:w/rd#1?x@127.0.0.1:18765/v1'", "'http://***@127.0.0.1:18765/v1'"},
        MaskingCase{"PasswordHoldingAnAtASlashAndALineBreak", "'http:/alice:p@ss:w/rd\nX@127.0.0.1:18765/v1'",
                    "'http:/***@127.0.0.1:18765/v1'"},
        MaskingCase{"PasswordHoldingASlashAndABlank", "'http://alice:pa/ss word@host/v1'", "'http://***@host/v1'"},
        MaskingCase{"BracketsHoldingNoIPv6Address", "http://[http:u:p]/x@z", "http://***@z"},
        MaskingCase{"PortThatIsNoNumber", "http://user:pw@host:80x/v1", "http://***@host:80x/v1"},
        MaskingCase{"PasswordHoldingABlank", "URL: 'http://user:sec ret@127.0.0.1:1/v1'", "URL: 'http://***@127.0.0.1:1/v1'"},
        MaskingCase{"PasswordHoldingALineBreak", "'http://alice:PASS\nWORD@host/v1'", "'http://***@host/v1'"},
        MaskingCase{"PasswordHoldingACarriageReturn", "http://alice:PASS\r\nWORD@host", "http://***@host"},
        MaskingCase{"PasswordBeginningWithALineBreak", "http://alice:\nPASSWORD@host", "http://***@host"},
        MaskingCase{"OneSlash", "Invalid API endpoint URL: 'http:/alice:PASSWORD@host/v1'.",
                    "Invalid API endpoint URL: 'http:/***@host/v1'."},
        MaskingCase{"ThreeSlashes", "http:///alice:PASSWORD@host", "http:///***@host"},
        MaskingCase{"Backslashes", "http:\\\\alice:PASSWORD@host", "http:***@host"},
        MaskingCase{"BackslashInTheUserName", "http://x\\y:PASSWORD@host", "http://***@host"},
        MaskingCase{"NoSlashAfterHTTP", "HTTP:alice:PASSWORD@host", "HTTP:***@host"},
        MaskingCase{"OtherScheme", "Invalid API endpoint URL: 'ftp://u:pw@h'. Please check",
                    "Invalid API endpoint URL: 'ftp://***@h'. Please check"},
        MaskingCase{"TwoAddresses", "{url = http://a:1@h, other = https://b:2@k/x}",
                    "{url = http://***@h, other = https://***@k/x}"},
        MaskingCase{"NoScheme", "user:secret@localhost:11434", "***@localhost:11434"},
        MaskingCase{"NoSchemeInAMessage", "Invalid API endpoint URL: 'user:secret@localhost:11434/chat/completions'.",
                    "Invalid API endpoint URL: '***@localhost:11434/chat/completions'."},
        MaskingCase{"AfterAnotherWord", "endpoint=http://u:p@h", "endpoint=http://***@h"},
        // After a blank or a line break, a "/", "?" or quote may still be the
        // password's: only the next address ends it.
        MaskingCase{"PasswordHoldingABlankThenASlash",
                    "Invalid API endpoint URL: 'http://alice:PwSec retF/x@127.0.0.1:9/v1'. Please check your endpoint "
                    "configuration and ensure it includes the protocol (https://).",
                    "Invalid API endpoint URL: 'http://***@127.0.0.1:9/v1'. Please check your endpoint "
                    "configuration and ensure it includes the protocol (https://)."},
        MaskingCase{"PasswordHoldingABlankThenAQuestionMark", "'http://alice:Pw Sec?x@host/v1'", "'http://***@host/v1'"},
        MaskingCase{"PasswordHoldingABlankThenAQuote", "it is \"http://alice:Pw Sec\"x@127.0.0.1:9\".",
                    "it is \"http://***@127.0.0.1:9\"."},
        MaskingCase{"PasswordHoldingALineBreakThenASlash", "'http://alice:Pw\nSe/c@host' and 'http://b:2@k'",
                    "'http://***@host' and 'http://***@k'"},
        // Written inside a reply body, with JSON's or a query's escapes.
        MaskingCase{"EscapedSlashes", R"({"error":"see http:\/\/admin:PW@host\/x"})", R"({"error":"see http:\/\/***@host\/x"})"},
        MaskingCase{"EscapedColon", R"(http\u003a//j:PW@h)", R"(http\u003a//***@h)"},
        MaskingCase{"EscapedSlashesAsCodes", R"(http:\u002F\u002Fadmin:PW@host)", "http:***@host"},
        MaskingCase{"EscapedTwice", R"("{\"u\":\"http:\\\/\\\/admin:PW@host\"}")", R"("{\"u\":\"http:\\\/\\\/***@host\"}")"},
        MaskingCase{"EscapedLineBreakInThePassword", R"(http:\/\/alice:PASS\nWO\/RD@host)", R"(http:\/\/***@host)"},
        MaskingCase{"EscapedAt", R"(http:\/\/admin:PW\u0040host)", R"(http:\/\/***\u0040host)"},
        MaskingCase{"PercentEncoded", "/login?next=http%3A%2F%2Fadmin%3APW%40host%2Fx",
                    "/login?next=http%3A%2F%2F***%40host%2Fx"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    TextsWithoutUserInformation, URLCredentials,
    ::testing::Values(MaskingCase{"NoUserInformation", "https://api.example.com/v1", "https://api.example.com/v1"},
                      MaskingCase{"EmptyUserInformation", "http://@host/v1", "http://@host/v1"},
                      MaskingCase{"PortIsNoPassword", "http://host:8080/v1", "http://host:8080/v1"},
                      MaskingCase{"AtInTheQueryOnly", "https://host/path?mail=a@b.c", "https://host/path?mail=a@b.c"},
                      MaskingCase{"AtInThePathAfterAPort", "http://host:8080/x?to=a@b", "http://host:8080/x?to=a@b"},
                      MaskingCase{"AtInTheQueryAfterAnIPv6Address", "http://[::1]:8080/v1?to=a@b.c",
                                  "http://[::1]:8080/v1?to=a@b.c"},
                      MaskingCase{"AtInThePathAfterAnIPv6Address", "https://[2001:db8::1]/mail/a@b.c",
                                  "https://[2001:db8::1]/mail/a@b.c"},
                      MaskingCase{"MailAddresses", "Re: bob@example.com, mailto=bob@example.com",
                                  "Re: bob@example.com, mailto=bob@example.com"},
                      MaskingCase{"PortBeforeALaterAt", "http://host:8080/v1 for bob@example.com",
                                  "http://host:8080/v1 for bob@example.com"},
                      MaskingCase{"PortThenABlankBeforeALaterAt", "http://host:8080 for bob@example.com",
                                  "http://host:8080 for bob@example.com"},
                      MaskingCase{"ProseWithAColon", "Note: write to bob@example.com", "Note: write to bob@example.com"},
                      MaskingCase{"EscapedAddressAndAMailAddress",
                                  R"({"url":"https:\/\/api.example.com\/v1","mail":"bob@example.com"})",
                                  R"({"url":"https:\/\/api.example.com\/v1","mail":"bob@example.com"})"},
                      MaskingCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply body made of schemes, or of colons alone, is read to its end (and
// in one pass, so that a hostile body costs no more than a plain one).
TEST(URLCredentialsOfLargeTexts, AreMaskedWhole) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "a://b:";
  text += "c@host";
  const std::string shown = platform::withURLCredentialsMasked(text);
  EXPECT_EQ(shown, "a://***@host");
  std::string noAt(1 << 20, ':');
  EXPECT_EQ(platform::withURLCredentialsMasked(noAt), noAt);
}

}  // namespace
