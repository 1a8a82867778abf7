// The address reader over any field: the input's first line names the
// charset of a message's text part, the rest is the message's From field
// (its line breaks dropped, so that it stays one field). The reply to the
// message must go to exactly the mailboxes GMime alone finds in the field,
// and each must read back as itself.
//
// GMime alone is internet_address_list_parse, with our parser options, on
// the raw field. It is the reference where our reading makes none of its
// mends: in a field of ASCII (up to a NUL, as GMime alone reads a C string)
// without ":" or ";", whose angle brackets and domain literals are
// all closed (none closed that was not opened, no angle bracket ended by a
// comma, none nested), as are its quoted strings and comments (GMime alone
// may read what comes before one never closed), and where none of them
// holds a comma (where an entry is broken, GMime reads on from the next
// comma, even one inside them). Such a field (as short as fuzzed fields
// are) holds no entry longer than an entry may be; it is compared while
// GMime alone finds fewer mailboxes than are read of a field. There each
// address of the reply, read by GMime alone, is GMime alone's address of
// the field, in order, but for the addresses no one can write to, which are
// left out (empty, or holding a control character).
//
// Everywhere, no decoding changes how many mailboxes there are or any
// address: each mailbox of the reply, read again as written, is one mailbox
// with the address written in the field (`mailkit::writtenMailboxes`,
// nothing decoded: the charset tells only where its characters end), in the
// field's order. Read again as the compose window reads it, each mailbox is itself;
// written by `encodedAddress` for the message sent and read again, it is
// the mailbox sent: written again, it is the same text.
#include <gmime/gmime.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Text.hpp"
#include "mailkit/AddressList.hpp"
#include "mailkit/MessageFile.hpp"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Whether the field is one that our reading makes none of its mends to.
bool isReadAsGMimeAloneReadsIt(std::string_view field) {
  if (!std::ranges::all_of(field, [](unsigned char c) { return c <= 0x7F; })) return false;
  bool quoted = false, angle = false, literal = false;
  int comment = 0;  // depth
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if ((quoted || comment > 0 || literal) && c == ',') return false;
    if (quoted || comment > 0) {
      if (c == '\\') {
        ++i;
      } else if (quoted) {
        quoted = c != '"';
      } else if (c == '(' || c == ')') {
        comment += c == '(' ? 1 : -1;
      }
      continue;
    }
    if (literal) {
      if (c == '\\') return false;
      literal = c != ']';
      continue;
    }
    switch (c) {
      case '"': quoted = true; break;
      case '(': comment = 1; break;
      case '[': literal = true; break;
      case '<':
        if (angle) return false;
        angle = true;
        break;
      case '>':
        if (!angle) return false;
        angle = false;
        break;
      case ',':
        if (angle) return false;
        break;
      case ']':
      case ')':
      case ':':
      case ';': return false;
      default: break;
    }
  }
  return !quoted && comment == 0 && !angle && !literal;
}

// The addresses GMime alone reads of the text, but for those no one can
// write to.
std::vector<std::string> gmimeAloneAddresses(const std::string& text) {
  static GMimeParserOptions* const options = [] {
    GMimeParserOptions* strict = g_mime_parser_options_new();
    g_mime_parser_options_set_rfc2047_compliance_mode(strict, GMIME_RFC_COMPLIANCE_STRICT);
    return strict;
  }();
  std::vector<std::string> addresses;
  InternetAddressList* list = internet_address_list_parse(options, text.c_str());
  for (int i = 0; list && i < internet_address_list_length(list); ++i) {
    InternetAddress* found = internet_address_list_get_address(list, i);
    if (!INTERNET_ADDRESS_IS_MAILBOX(found)) continue;
    const char* address = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(found));
    const std::string_view read = address ? address : "";
    if (!read.empty() && std::ranges::none_of(read, [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); }))
      addresses.emplace_back(read);
  }
  if (list) g_object_unref(list);
  return addresses;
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
  const auto written = mailkit::writtenMailboxes(field, charset);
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

  if (!isReadAsGMimeAloneReadsIt(field)) return 0;
  const std::vector<std::string> reference = gmimeAloneAddresses(field);
  if (reference.size() >= mailkit::kMostMailboxesOfAField) return 0;
  std::vector<std::string> ours;
  for (const auto& mailbox : reply) {
    const std::vector<std::string> read = gmimeAloneAddresses(mailbox.rawString);
    require(read.size() == 1);
    ours.push_back(read.front());
  }
  require(ours == reference);
  return 0;
}
