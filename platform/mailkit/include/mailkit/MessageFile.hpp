#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mailkit/Message.hpp"
#include "mailkit/MessageBody.hpp"

namespace mailkit {

// A raw RFC 5322 message as read from a file: its header fields (unfolded,
// encoded words decoded, raw 8-bit text read as UTF-8 when it is valid
// UTF-8, else in the charset of the message's text part), what there is to read in its body (its MIME
// structure read with GMime), and its untouched bytes. Every text it hands out is UTF-8. Shapes of
// mail that GMime cannot take as they are (lines that end in CR alone,
// blank lines before the headers, a missing blank line after them, several
// Content-Type fields, delimiters that do not match the boundary) are
// mended before it reads them; the raw bytes stay as they are.
class MessageFile {
 public:
  // Far more than any mail server takes: what is larger is no message.
  static constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;
  // The parts inside multiparts read of a message, the messages inside it
  // included: far more than mail has (a digest of 200,000 messages is read
  // whole), and what GMime builds of them takes some 500 MB at most. Past
  // them, the rest of a message is left out with a notice.
  static constexpr std::size_t kMostPartsRead = 250'000;
  // The header fields of those parts: four a part, some 500 MB in GMime at
  // most. A part whose header block would pass them is left out with the
  // rest, as past the parts.
  static constexpr std::size_t kMostPartHeaderFieldsRead = 1'000'000;

  // The message in a regular file of at most kMaxFileBytes; anything else (a
  // FIFO, a device, a folder, a larger file) fails without waiting or reading
  // on, with "Cannot read the message file …: " and the reason, and so does
  // a file that there is not enough memory to read.
  static std::expected<MessageFile, std::string> read(const std::filesystem::path& path);
  static MessageFile parse(std::string rawData);
  // What the failure to read the file begins with, "Cannot read the message
  // file …: ", and the reason where memory runs out.
  static std::string cannotRead(const std::filesystem::path& path);
  static constexpr std::string_view kNotEnoughMemory = "Not enough memory to read it";

  // The first field of that name (case-insensitive), decoded and trimmed.
  std::optional<std::string> header(std::string_view name) const;
  // The first address field of that name as a reader shows it (see
  // shownAddressList), raw 8-bit text read as header() reads it.
  std::optional<std::string> shownAddresses(std::string_view name) const;
  const std::string& rawData() const { return rawData_; }

  // False when the data does not begin with a header field: it is no mail
  // message, and its whole text is the body, one plain text part.
  bool hasHeaderFields() const { return hasHeaderFields_; }
  const BodyPart& body() const { return body_; }
  // What the compose window quotes of the body: every inline text part, as
  // the assistant's quote reads them, but of alternatives the plain one, as
  // a reply in plain text quotes it (see readableBodyText).
  std::string bodyText() const;

  // The message as received, raw bytes included.
  MEMessage message() const;
  // A new message answering this one: to the Reply-To (or From) addresses,
  // with the subject given "Re: " once.
  MEMessage replyDraft() const;

 private:
  // The mailboxes of every field of that name, in order: the first
  // kMostMailboxesOfAField of them, however many fields there are.
  std::vector<MEEmailAddress> addresses(std::string_view field) const;

  std::vector<std::pair<std::string, std::string>> fields_;  // names and raw values
  std::string headerCharset_;  // of raw 8-bit text in the fields: the one the message's text part declares
  std::string rawData_;
  bool hasHeaderFields_ = false;
  BodyPart body_;
};

// Unstructured header text ready for a header field: ASCII stays as it is;
// other words become encoded words.
std::string encodedHeaderText(std::string_view text);

// "Re: " + subject, unless the subject already starts with "Re:" in any case.
std::string replySubject(std::string_view subject);

}  // namespace mailkit
