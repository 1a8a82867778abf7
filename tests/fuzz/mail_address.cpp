// The address reader over any field: the input's first line names the
// charset of a message's text part, the rest is the message's From field
// (its line breaks dropped, so that it stays one field). The reply to the
// message must go to exactly the mailboxes written in the field, and each
// must read back as itself.
//
// What is written in the field is `mailkit::writtenMailboxes`: GMime's
// reading of the field's bytes, one entry at a time, with no charset and
// nothing decoded (encoded words, 8-bit bytes and ISO-2022 escapes reach
// GMime as letters it cannot decode). Our structural mends are made on those
// bytes before anything is decoded, and so are allowed for: groups opened up,
// ";" read as ",", a "<" or "[" never closed hiding nothing, a quoted string
// or comment never closed closed at the end of the field, entries longer
// than any mailbox and mailboxes past the bound left out. The reply decodes
// each name in the message's charset; the check is that no decoding changes
// how many mailboxes there are or any address: each mailbox of the reply,
// read again as written, is one mailbox with the address written in the
// field, in the field's order.
//
// Read again as the compose window reads it, each mailbox is itself; written
// by `encodedAddress` for the message sent and read again, it is the mailbox
// sent: written again, it is the same text (a domain outside ASCII is
// written as IDNA, which reads back in its own letter case).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Text.hpp"
#include "mailkit/AddressList.hpp"
#include "mailkit/MessageFile.hpp"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = bytes.find('\n');
  std::string charset = bytes.substr(0, lineEnd);
  std::string field = lineEnd == std::string::npos ? "" : bytes.substr(lineEnd + 1);
  // A label is a token; anything else would make another Content-Type.
  std::erase_if(charset, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_'; });
  std::erase_if(field, [](char c) { return c == '\r' || c == '\n'; });

  const auto reply = mailkit::MessageFile::parse("From: " + field + "\r\nContent-Type: text/plain; charset=" + charset +
                                                 "\r\n\r\nHi")
                         .replyDraft()
                         .toAddresses;
  const auto written = mailkit::writtenMailboxes(field);
  require(reply.size() == written.size());
  for (std::size_t i = 0; i < reply.size(); ++i) {
    require(platform::text::isValidUTF8(reply[i].rawString));
    const auto again = mailkit::writtenMailboxes(reply[i].rawString);
    require(again.size() == 1 && again.front().address == written[i].address);
    require(mailkit::parseAddressList(reply[i].rawString) == std::vector{reply[i]});
    const std::string sent = mailkit::encodedAddress(reply[i]);
    const auto sentAgain = mailkit::parseAddressList(sent);
    require(sentAgain.size() == 1 && mailkit::encodedAddress(sentAgain.front()) == sent);
  }
  return 0;
}
