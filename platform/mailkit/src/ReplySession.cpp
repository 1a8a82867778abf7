/*
 * Runs one reply to a stored message through an extension's compose handler and writes the
 * outgoing text. open reads the file, shares it with the extension as the original message's
 * readForm, creates the compose session from the reply draft and tells the handler it began. The
 * destructor tells the handler the session ended, so a ReplySession's lifetime brackets the
 * handler's session. Draft edits go in through updateDraft. send lets the handler refuse before
 * outgoingMessageText writes the headers, the handler's extra headers and the CRLF body to the
 * file, and quotedOriginal builds the attributed, quoted copy of the original body.
 */
#include "mailkit/ReplySession.hpp"

#include <algorithm>
#include <fstream>

#include "mailkit/AddressList.hpp"

namespace mailkit {

namespace {

// A line break inside a value would start a header field of its own.
std::string singleLine(std::string value) {
  // Each CR and each LF becomes one space, so "a\r\nb" becomes "a  b" and the length is kept.
  std::replace_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return value;
}

std::string joinedAddresses(const std::vector<MEEmailAddress>& addresses) {
  std::string joined;
  for (const auto& address : addresses)
    joined += (joined.empty() ? "" : ", ") + encodedAddress({singleLine(address.rawString)});
  return joined;
}

}  // namespace

std::expected<std::unique_ptr<ReplySession>, std::string> ReplySession::open(MEExtension& extension,
                                                                            const std::filesystem::path& messageFile) {
  auto read = MessageFile::read(messageFile);
  // A read failure is passed back with the reader's own message, and no handler is created.
  if (!read) return std::unexpected(read.error());
  // The extension is handed the file as read here: it reads none of it again.
  auto original = std::make_shared<const MessageFile>(std::move(*read));
  MEMessage originalMessage = original->message();
  originalMessage.readForm = original;
  // The session starts from the original's reply draft, and its context carries the original
  // message, whose readForm is the shared file.
  auto session = std::make_shared<MEComposeSession>(
      original->replyDraft(), MEComposeContext{std::make_shared<const MEMessage>(std::move(originalMessage))});
  auto handler = extension.handlerForComposeSession(*session);
  // The handler hears of the session before the ReplySession exists; the destructor's
  // mailComposeSessionDidEnd closes that pairing.
  handler->mailComposeSessionDidBegin(*session);
  return std::unique_ptr<ReplySession>(new ReplySession(std::move(original), std::move(session), std::move(handler)));
}

ReplySession::ReplySession(std::shared_ptr<const MessageFile> original, std::shared_ptr<MEComposeSession> session,
                           std::shared_ptr<MEComposeSessionHandler> handler)
    : original_(std::move(original)), session_(std::move(session)), handler_(std::move(handler)) {}

ReplySession::~ReplySession() { handler_->mailComposeSessionDidEnd(*session_); }

std::shared_ptr<MEExtensionViewController> ReplySession::openExtensionView() {
  auto controller = handler_->viewControllerForSession(*session_);
  controller->loadView();
  return controller;
}

void ReplySession::updateDraft(MEMessage draft) { session_->setMailMessage(std::move(draft)); }

void ReplySession::annotateRecipients(std::function<void(AddressAnnotations)> completion) {
  handler_->annotateAddresses(*session_, std::move(completion));
}

void ReplySession::send(const std::string& body, const std::filesystem::path& outFile,
                        std::function<void(platform::ErrorPtr)> completion) {
  // Nothing is written until the handler answers. body and outFile are copied into the callback,
  // but this is captured as a raw pointer, so the ReplySession has to outlive the answer.
  handler_->canSendMessage(*session_, [this, body, outFile, completion](platform::ErrorPtr refusal) {
    if (refusal) return completion(refusal);
    std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
    // The headers the handler asks for are taken at send time, after its approval. In-Reply-To
    // comes from the original's Message-ID when it has one.
    out << outgoingMessageText(session_->mailMessage(), body, handler_->additionalHeadersForSession(*session_),
                               original_->header("Message-ID"));
    out.close();
    // The stream is checked after close, which flushes, so a failed write or flush is reported and
    // not only a failed open.
    if (!out) return completion(platform::makeError("MailHost", 1, "Cannot write " + outFile.string()));
    completion(nullptr);
  });
}

std::string quotedOriginal(const MessageFile& original) {
  // Without a From address the attribution reads "The sender wrote:".
  std::string quoted = "\n\n" + original.shownAddresses("From").value_or("The sender") + " wrote:\n";
  const std::string text = original.bodyText();
  // Every line, blank ones included, gets "> " and loses its CRs: "a\r\nb" gives "> a\n> b".
  for (std::size_t pos = 0;;) {
    std::size_t next = text.find('\n', pos);
    std::string line = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    std::erase(line, '\r');
    quoted += "> " + line;
    if (next == std::string::npos) break;
    quoted += '\n';
    pos = next + 1;
  }
  return quoted;
}

std::string outgoingMessageText(const MEMessage& draft, const std::string& body, const HeaderFields& extraHeaders,
                                const std::optional<std::string>& inReplyTo) {
  std::string text;
  // Every value, the already joined ones too, is flattened again, so no value can start a header
  // line of its own.
  auto field = [&](const std::string& name, const std::string& value) { text += name + ": " + singleLine(value) + "\r\n"; };
  field("To", joinedAddresses(draft.toAddresses));
  if (!draft.ccAddresses.empty()) field("Cc", joinedAddresses(draft.ccAddresses));
  field("Subject", encodedHeaderText(singleLine(draft.subject)));
  if (inReplyTo) field("In-Reply-To", *inReplyTo);
  field("MIME-Version", "1.0");
  field("Content-Type", "text/plain; charset=utf-8");
  field("Content-Transfer-Encoding", "8bit");
  // Extra headers come after the fixed MIME fields, one field per value, in the container's order.
  for (const auto& [name, values] : extraHeaders)
    for (const auto& value : values) field(name, value);
  text += "\r\n";
  // The <= lets a body that ends in LF, or an empty one, add a final empty line: "x\n" yields
  // "x\r\n\r\n" and "" yields "\r\n". LF and CRLF line ends both become CRLF.
  for (std::size_t pos = 0; pos <= body.size();) {
    std::size_t next = body.find('\n', pos);
    std::string line = body.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line + "\r\n";
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return text;
}

}  // namespace mailkit
