/*
 * Tests for the reply session, run against a fake extension whose compose handler records what the
 * host asks of it and answers as the test sets up. Each test writes a message file into a
 * temporary folder and opens a session on it. It then checks the reply draft the host builds, the
 * handler calls in order, and the file that send writes. A few further tests call the
 * outgoing-text builder and the message-action report directly.
 */
#include <gtest/gtest.h>

#include "MailSamples.hpp"
#include "foundation/Error.hpp"
#include "mailkit/HandlerReports.hpp"
#include "mailkit/ReplySession.hpp"
#include "test_support/TempDir.hpp"

namespace {

using namespace mailkit;

// Records what the host asks and answers as told.
struct RecordingHandler : MEComposeSessionHandler {
  // Each handler callback appends its name as the host calls it, so the first test can compare the
  // whole order against begin, view, end.
  std::vector<std::string> calls;
  // Left null, canSendMessage approves the send; set to an error, that error reaches send's
  // callback and no file is written, as RefusedSendWritesNothing checks.
  platform::ErrorPtr refusal;
  std::optional<std::string> originalRaw;
  // Kept as a pointer so a test can compare identity with the session's original(), not just equal
  // content.
  const MessageFile* originalReadForm = nullptr;
  void mailComposeSessionDidBegin(MEComposeSession& s) override {
    calls.push_back("begin");
    originalRaw = s.composeContext().originalMessage->rawData;
    originalReadForm = s.composeContext().originalMessage->readForm.get();
  }
  void mailComposeSessionDidEnd(MEComposeSession&) override { calls.push_back("end"); }
  std::shared_ptr<MEExtensionViewController> viewControllerForSession(MEComposeSession&) override {
    calls.push_back("view");
    struct Loaded : MEExtensionViewController {
      // The size is set only when the host loads the view, so a matching size in the first test
      // shows openExtensionView loaded it.
      void loadView() override { preferredContentSize = {450, 550}; }
    };
    return std::make_shared<Loaded>();
  }
  void annotateAddresses(MEComposeSession& s, std::function<void(AddressAnnotations)> done) override {
    AddressAnnotations a;
    // Every recipient gets one error annotation, so the number of annotations equals the number of
    // recipients the handler saw.
    for (auto& r : s.mailMessage().allRecipientAddresses()) a.emplace(r, MEAddressAnnotation::error("bad"));
    done(a);
  }
  void canSendMessage(MEComposeSession&, std::function<void(platform::ErrorPtr)> done) override { done(refusal); }
  // One field with two values: the sent file must carry two X-Extra lines, in this order.
  HeaderFields additionalHeadersForSession(MEComposeSession&) override { return {{"X-Extra", {"one", "two"}}}; }
};

struct FakeExtension : MEExtension {
  // Shared so the test can still read the recorded calls after the session that held the handler
  // is gone.
  std::shared_ptr<RecordingHandler> compose = std::make_shared<RecordingHandler>();
  std::shared_ptr<MEComposeSessionHandler> handlerForComposeSession(MEComposeSession&) override { return compose; }
  std::shared_ptr<MEMessageActionHandler> handlerForMessageActions() override {
    struct RedForAll : MEMessageActionHandler {
      void decideActionForMessage(const MEMessage& m, std::function<void(std::optional<MEMessageActionDecision>)> done) override {
        // A message with an empty subject gets no decision, which the report prints as "no
        // action".
        if (m.subject.empty()) return done(std::nullopt);
        done(MEMessageActionDecision::applyAction(
            MEMessageAction::setBackgroundColorActionWithColor(MEMessageActionMessageColor::red)));
      }
    };
    return std::make_shared<RedForAll>();
  }
  // Both handlers are null here; nothing in this file asks the session to use them.
  std::shared_ptr<MEContentBlocker> handlerForContentBlocker() override { return nullptr; }
  std::shared_ptr<MEMessageSecurityHandler> handlerForMessageSecurity() override { return nullptr; }
};

// Its Message-ID is the value the sent reply must carry as In-Reply-To.
const std::string kMessage = "From: Dana <dana@example.org>\r\nSubject: Offsite\r\nMessage-ID: <m1@x>\r\n\r\nHi\r\n";

TEST(ReplySession, HandsTheHandlerTheRawBytesAndEndsTheSession) {
  test_support::TempDir folder;
  FakeExtension extension;
  {
    auto session = ReplySession::open(extension, folder.write("m.eml", kMessage));
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(extension.compose->originalRaw, kMessage);
    // The draft's subject is the original subject with "Re: " put in front.
    EXPECT_EQ((*session)->session().mailMessage().subject, "Re: Offsite");
    auto controller = (*session)->openExtensionView();
    EXPECT_EQ(controller->preferredContentSize, (Size{450, 550}));
  }
  EXPECT_EQ(extension.compose->calls, (std::vector<std::string>{"begin", "view", "end"}));
}

// The file is read once: the extension is handed the host's reading of it.
TEST(ReplySession, HandsTheHandlerTheMessageAsTheHostReadIt) {
  test_support::TempDir folder;
  FakeExtension extension;
  auto session = ReplySession::open(extension, folder.write("m.eml", kMessage));
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(extension.compose->originalReadForm, &(*session)->original());
}

TEST(ReplySession, SendWritesTheMessageWithTheExtraHeaders) {
  test_support::TempDir folder;
  FakeExtension extension;
  auto session = std::move(*ReplySession::open(extension, folder.write("m.eml", kMessage)));
  auto out = folder.path() / "sent.eml";
  // Starts as a non-null error, so the nullptr check below proves the callback ran and reported
  // success.
  platform::ErrorPtr result = platform::makeError("x", 1, "not called");
  session->send("Yes!\nSam", out, [&](platform::ErrorPtr error) { result = error; });
  EXPECT_EQ(result, nullptr);
  // The sender becomes To, the body's bare newline becomes CRLF, and the extra headers follow the
  // fixed MIME fields.
  EXPECT_EQ(test_support::readFile(out),
            "To: Dana <dana@example.org>\r\nSubject: Re: Offsite\r\nIn-Reply-To: <m1@x>\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\nX-Extra: one\r\n"
            "X-Extra: two\r\n\r\nYes!\r\nSam\r\n");
}

TEST(ReplySession, DecodedNamesAndSubjectGoOutAsEncodedWords) {
  test_support::TempDir folder;
  FakeExtension extension;
  auto session = std::move(*ReplySession::open(extension, folder.write("m.eml", mail_samples::kAlternativeQuotedPrintable)));
  EXPECT_EQ(session->session().mailMessage().subject, "Re: Grüße aus München");
  auto out = folder.path() / "sent.eml";
  session->send("Ja, gerne.", out, [](platform::ErrorPtr) {});
  auto sent = test_support::readFile(out);
  // Every byte below 0x80 shows the decoded non-ASCII subject and name left as encoded words, not
  // as raw UTF-8.
  for (char c : sent) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << sent;
  auto reread = MessageFile::parse(sent);
  EXPECT_EQ(reread.header("Subject"), "Re: Grüße aus München");
  EXPECT_EQ(reread.message().toAddresses, (std::vector<MEEmailAddress>{{"Jörg Müller <joerg@example.de>"}}));
  EXPECT_EQ(reread.header("In-Reply-To"), "<alt-qp@example.de>");
}

// One run per sample form in mail_samples, each checking that the full subject and reply address
// survive a round trip.
class EncodedWordsReplyTest : public ::testing::TestWithParam<mail_samples::EncodedWordsForm> {};

TEST_P(EncodedWordsReplyTest, TheSentFileCarriesTheWholeSubjectAndName) {
  const auto& form = GetParam();
  test_support::TempDir folder;
  FakeExtension extension;
  auto session =
      std::move(*ReplySession::open(extension, folder.write("m.eml", mail_samples::messageWithEncodedWords(form))));
  EXPECT_EQ(session->session().mailMessage().subject, "Re: " + form.subject);
  auto out = folder.path() / "sent.eml";
  session->send("Count me in.", out, [](platform::ErrorPtr) {});
  auto sent = MessageFile::parse(test_support::readFile(out));
  EXPECT_EQ(sent.header("Subject"), "Re: " + form.subject);
  EXPECT_EQ(sent.message().toAddresses, std::vector<MEEmailAddress>{{form.replyTo}});
}

// Names each instance after its form, so a failure says which encoding broke.
INSTANTIATE_TEST_SUITE_P(Forms, EncodedWordsReplyTest, ::testing::ValuesIn(mail_samples::kEncodedWordsForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplySession, AnAddressInsideTheSendersNameAddsNoRecipient) {
  test_support::TempDir folder;
  FakeExtension extension;
  // The name, decoded: Dana" <eve@example.net>, x
  auto message = folder.write("m.eml",
                              "From: =?UTF-8?Q?Dana=22_=3Ceve=40example.net=3E=2C_x?= <dana@example.org>\r\n"
                              "Subject: Offsite\r\n\r\nHi\r\n");
  auto session = std::move(*ReplySession::open(extension, message));
  // The decoded name holds a comma and an angle-bracketed address, yet the draft must still hold
  // exactly one recipient.
  ASSERT_EQ(session->session().mailMessage().toAddresses.size(), 1u);
  auto out = folder.path() / "sent.eml";
  session->send("Yes", out, [](platform::ErrorPtr) {});
  auto recipients = MessageFile::parse(test_support::readFile(out)).message().toAddresses;
  ASSERT_EQ(recipients.size(), 1u) << test_support::readFile(out);
  // The real address stays at the end, so the address inside the quoted name is not taken as a
  // recipient.
  EXPECT_TRUE(recipients.front().rawString.ends_with("<dana@example.org>")) << recipients.front().rawString;
}

TEST(ReplySession, LineBreaksInHeaderValuesAddNoHeaderFields) {
  mailkit::MEMessage draft;
  draft.toAddresses = {{"dana@example.org\nBcc: eve@example.net"}};
  draft.subject = "Re: Offsite\r\nBcc: eve@example.net";
  // Each bare CR or LF becomes one space and a CRLF pair becomes two, so "Offsite\r\nBcc" is sent
  // as "Offsite  Bcc" within the same header line.
  auto text = mailkit::outgoingMessageText(draft, "body", {{"X-Extra", {"one\rtwo"}}}, "<m1@x>\rBcc: eve@example.net");
  EXPECT_EQ(text,
            "To: dana@example.org Bcc: eve@example.net\r\nSubject: Re: Offsite  Bcc: eve@example.net\r\n"
            "In-Reply-To: <m1@x> Bcc: eve@example.net\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\nX-Extra: one two\r\n"
            "\r\nbody\r\n");
}

TEST(ReplySession, RefusedSendWritesNothing) {
  test_support::TempDir folder;
  FakeExtension extension;
  extension.compose->refusal = platform::makeError("ComposeSessionError", 0, "no");
  auto session = std::move(*ReplySession::open(extension, folder.write("m.eml", kMessage)));
  auto out = folder.path() / "sent.eml";
  platform::ErrorPtr result;
  session->send("body", out, [&](platform::ErrorPtr error) { result = error; });
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->localizedDescription(), "no");
  // A refused send does not even create the output file.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ReplySession, EditedRecipientsReachTheHandler) {
  test_support::TempDir folder;
  FakeExtension extension;
  auto session = std::move(*ReplySession::open(extension, folder.write("m.eml", kMessage)));
  MEMessage draft = session->session().mailMessage();
  draft.toAddresses = {{"a@x.org"}, {"b@x.org"}};
  // The handler reads recipients through mailMessage(), so the edit must reach the session before
  // annotating for the count of two to hold.
  session->updateDraft(draft);
  AddressAnnotations annotations;
  session->annotateRecipients([&](AddressAnnotations a) { annotations = std::move(a); });
  EXPECT_EQ(annotations.size(), 2u);
}

TEST(HandlerReports, MessageAction) {
  test_support::TempDir folder;
  FakeExtension extension;
  EXPECT_EQ(messageActionReport(extension, folder.write("m.eml", kMessage)), "background colour: red");
  // With LF-only line ends and no Subject, the message still parses, and its empty subject gives
  // no action.
  EXPECT_EQ(messageActionReport(extension, folder.write("n.eml", "From: a\n\nbody")), "no action");
  // The handler sees the decoded subject.
  struct MarsOnly : FakeExtension {
    std::shared_ptr<MEMessageActionHandler> handlerForMessageActions() override {
      struct Handler : MEMessageActionHandler {
        void decideActionForMessage(const MEMessage& m,
                                    std::function<void(std::optional<MEMessageActionDecision>)> done) override {
          if (m.subject != "Trip to Mars") return done(std::nullopt);
          done(MEMessageActionDecision::applyAction(
              MEMessageAction::setBackgroundColorActionWithColor(MEMessageActionMessageColor::red)));
        }
      };
      return std::make_shared<Handler>();
    }
  } mars;
  // Red here shows the handler received the decoded subject; the encoded form would not match its
  // string.
  EXPECT_EQ(messageActionReport(mars, folder.write("e.eml", "Subject: =?UTF-8?B?VHJpcCB0byBNYXJz?=\r\n\r\nx")),
            "background colour: red");
  // A file that cannot be read gives an empty optional, not a report string.
  EXPECT_FALSE(messageActionReport(extension, folder.path() / "missing.eml").has_value());
}

}  // namespace
