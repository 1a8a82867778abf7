/*
 * Reads a mail file into its raw bytes, its header fields and a tree of body parts, then answers
 * questions on them. read loads the file within a size bound and turns a failed allocation into an
 * error. parse repairs line ends and the header block, keeps each field's raw value, and hands
 * only the MIME fields and the body to the entity reader. Header values and addresses are decoded
 * only when asked for, with the charset found for the body's text part.
 */
#include "mailkit/MessageFile.hpp"

#include <algorithm>
#include <new>

#include "AsciiText.hpp"
#include "BodyReader.hpp"
#include "EntityReader.hpp"
#include "GMime.hpp"
#include "MessageRepairs.hpp"
#include "foundation/AtomicFile.hpp"
#include "foundation/Text.hpp"
#include "mailkit/AddressList.hpp"
#include "mailkit/Charsets.hpp"
#include "mailkit/EncodedWords.hpp"

namespace mailkit {

std::expected<MessageFile, std::string> MessageFile::read(const std::filesystem::path& path) {
  // Built before the try, so that the allocation failure gets the same prefix as a read failure.
  const std::string failure = cannotRead(path);
  try {
    auto bytes = platform::files::readWholeFile(path, kMaxFileBytes);
    if (!bytes) return std::unexpected(failure + bytes.error().reason);
    return parse(std::move(*bytes));
  } catch (const std::bad_alloc&) {
    // Ours only: GLib ends the program where one of its allocations fails,
    // which the bounds on what is read keep within a program's address space.
    return std::unexpected(failure + std::string(kNotEnoughMemory));
  }
}

std::string MessageFile::cannotRead(const std::filesystem::path& path) {
  return "Cannot read the message file " + path.string() + ": ";
}

MessageFile MessageFile::parse(std::string rawData) {
  gmime::initialise();
  MessageFile file;
  file.rawData_ = std::move(rawData);
  // Read with line ends a reader takes; the raw bytes stay as they are.
  const std::optional<std::string> lineFed = repairs::withLineFeeds(file.rawData_);
  // lineFed is set only when the file has no line feeds but does have carriage returns, which are
  // all turned into line feeds.
  const std::string_view text = lineFed ? *lineFed : std::string_view(file.rawData_);
  std::optional<repairs::ReadableMessage> readable = repairs::readableMessage(text);
  file.hasHeaderFields_ = readable.has_value();
  if (!readable) {
    // With no header block, the whole text becomes one plain text body, converted to UTF-8 with no
    // declared charset.
    file.body_ = BodyPart{BodyPart::Kind::plainText, textInUTF8(text, ""), {}, {}};
    return file;
  }
  // Values are decoded here when they are asked for: GMime's own decoding of
  // encoded words stops after a padded Base64 word.
  file.fields_ = std::move(readable->fields);
  // One allowance of parts and fields is shared: what the entity reader uses is no longer left for
  // readBody.
  gmime::PartsLeft left{kMostPartsRead, kMostPartHeaderFieldsRead};
  const gmime::Entity body = gmime::EntityReader(left).read(readable->mimeFields, readable->body);
  file.headerCharset_ = textPartCharset(body.object.get());
  file.body_ = readBody(body, readable->mimeFields.size() + readable->body.size(), left);
  return file;
}

std::optional<std::string> MessageFile::header(std::string_view name) const {
  // Only the first field of the name counts, matched without regard to case: of two Subject
  // fields, the first is read.
  for (const auto& [field, value] : fields_)
    if (ascii::equalsIgnoringCase(field, name)) return decodedHeaderText(value, headerCharset_);
  return std::nullopt;
}

std::optional<std::string> MessageFile::shownAddresses(std::string_view name) const {
  for (const auto& [field, value] : fields_)
    if (ascii::equalsIgnoringCase(field, name)) return shownAddressList(value, headerCharset_);
  return std::nullopt;
}

std::vector<MEEmailAddress> MessageFile::addresses(std::string_view name) const {
  std::vector<MEEmailAddress> addresses;
  for (const auto& [field, value] : fields_) {
    // Fields of the name are joined up to kMostMailboxesOfAField. With a cap of 100, a first To
    // field of 80 addresses and a second of 50 give 80 plus 20.
    if (addresses.size() >= kMostMailboxesOfAField) break;
    if (!ascii::equalsIgnoringCase(field, name)) continue;
    auto more = parseAddressList(value, headerCharset_);
    more.resize(std::min(more.size(), kMostMailboxesOfAField - addresses.size()));
    addresses.insert(addresses.end(), more.begin(), more.end());
  }
  return addresses;
}

// Alternatives are chosen nearest plain text.
std::string MessageFile::bodyText() const { return readableBodyText(body_, BodyPart::Kind::plainText); }

MEMessage MessageFile::message() const {
  MEMessage message;
  message.subject = header("Subject").value_or("");
  message.toAddresses = addresses("To");
  message.ccAddresses = addresses("Cc");
  message.rawData = rawData_;
  return message;
}

MEMessage MessageFile::replyDraft() const {
  MEMessage draft;
  draft.subject = replySubject(header("Subject").value_or(""));
  draft.toAddresses = addresses("Reply-To");
  // From is used only when Reply-To gives no address at all.
  if (draft.toAddresses.empty()) draft.toAddresses = addresses("From");
  return draft;
}

std::string encodedHeaderText(std::string_view text) {
  // ASCII text goes out as it is. Other text is made into encoded words by GMime, and take frees
  // GMime's string.
  if (ascii::isASCII(text)) return std::string(text);
  gmime::initialise();
  return gmime::take(g_mime_utils_header_encode_text(nullptr, std::string(text).c_str(), nullptr));
}

std::string replySubject(std::string_view subject) {
  // An existing "re:" prefix, in any case, is kept: "RE: x" stays as it is, while "Fwd: x" becomes
  // "Re: Fwd: x".
  if (ascii::startsWithIgnoringCase(subject, "re:")) return std::string(subject);
  return "Re: " + std::string(subject);
}

}  // namespace mailkit
