// Address lists, read with GMime once our own code has opened up their
// groups. GMime 3.2 reads a group inside a group by recursion, one level for
// each colon, and where an entry is broken it reads on from the next comma,
// even one inside a quoted string, a comment or brackets: some 40,000 colons
// overflow the stack, whatever seems to hide them. So GMime is handed no
// colon at all: group names are left out here, and every other colon is
// stood in for by a character that no mail holds, put back in what GMime
// reads.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiText.hpp"
#include "GMime.hpp"
#include "foundation/Text.hpp"
#include "mailkit/AddressList.hpp"
#include "mailkit/EncodedWords.hpp"

namespace mailkit {

namespace {

constexpr std::string_view kColonStandIn = kStructureStandIn;

// What GMime hands back of the field, with the colons it was not handed.
std::string withColons(const char* gmimeText) {
  return platform::text::replacingAll(platform::text::repairUTF8(gmimeText ? gmimeText : ""), kColonStandIn, ":");
}

// The address field as GMime can read it, without a colon. People type ";"
// between addresses as often as ","; to GMime a ";" only ends a group, and
// what follows a stray one is lost: outside quoted strings, comments and
// domain literals every ";" becomes a ",". Groups are opened up: the name
// and colon of each are left out, its members join the list; groups do not
// nest, but a colon inside a group is read as another one all the same.
// Colons inside quoted strings, comments, angle brackets and domain
// literals become the stand-in. As GMime reads them, angle brackets end at
// a "," or ";" too, and a "<" or "[" that is never closed hides nothing.
std::string withGroupsOpenedUp(std::string_view field) {
  const std::size_t lastAngleClose = field.rfind('>');
  const std::size_t lastLiteralClose = field.rfind(']');
  auto closes = [](std::size_t at, std::size_t lastClose) { return lastClose != std::string_view::npos && at < lastClose; };
  std::string out;
  out.reserve(field.size());
  bool quoted = false, angle = false, literal = false;
  int comment = 0;
  std::size_t entryStart = 0;  // where the list's current entry begins in `out`
  auto append = [&out](char c) {
    if (c == ':') {
      out += kColonStandIn;
    } else {
      out += c;
    }
  };
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (quoted || comment > 0) {
      if (c == '\\' && i + 1 < field.size()) {
        out += c;
        c = field[++i];
      } else if (quoted) {
        quoted = c != '"';
      } else if (c == '(' || c == ')') {
        comment += c == '(' ? 1 : -1;
      }
      append(c);
      continue;
    }
    switch (c) {
      case '"': quoted = true; break;
      case '(': comment = 1; break;
      case '<': angle = angle || closes(i, lastAngleClose); break;
      case '>': angle = false; break;
      case '[': literal = literal || closes(i, lastLiteralClose); break;
      case ']': literal = false; break;
      case ':':
        if (angle || literal) break;
        out.resize(entryStart);  // a group's name
        continue;
      case ',':
      case ';':
        if (literal) break;
        angle = false;
        out += ',';
        entryStart = out.size();
        continue;
      default: break;
    }
    append(c);
  }
  return out;
}

// A name as a phrase of an address field: as it stands when it is made of
// words only, else a quoted string with its quotes and backslashes escaped.
// GMime's own quoting takes a quote inside the name for the start of a
// quoted stretch, so a name such as `a" <x@y>, b` would come out as two
// mailboxes when the field is read again.
std::string phrase(std::string_view name) {
  auto isWordCharacter = [](unsigned char c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view(" !#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
  };
  if (std::ranges::all_of(name, isWordCharacter)) return std::string(name);
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// Whether a colon of the text stands where it begins a group: outside
// quoted strings, comments, angle brackets and domain literals.
bool beginsAGroup(std::string_view text) {
  auto colons = [](std::string_view in) { return std::ranges::count(in, ':'); };
  return colons(platform::text::replacingAll(withGroupsOpenedUp(text), kColonStandIn, ":")) != colons(text);
}

struct Mailbox {
  std::string name;  // decoded; empty when there is none
  std::string address;
};

// Each mailbox of the field once, in its order.
std::vector<Mailbox> mailboxes(std::string_view field, std::string_view eightBitCharset) {
  gmime::initialise();
  const std::string readable = withGroupsOpenedUp(withEncodedWordsJoined(field, eightBitCharset));
  gmime::Object<InternetAddressList> list(internet_address_list_parse(gmime::parserOptions(), readable.c_str()));
  std::vector<Mailbox> read;
  for (int i = 0; list && i < internet_address_list_length(list.get()); ++i) {
    InternetAddress* address = internet_address_list_get_address(list.get(), i);
    if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
    std::string mailbox = withColons(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
    // Written out, an address with such a colon would read as a group.
    if (mailbox.empty() || beginsAGroup(mailbox)) continue;
    // GMime decodes only encoded words that stand apart; one glued to other
    // letters is decoded here.
    read.push_back({decodedHeaderText(withColons(internet_address_get_name(address))), std::move(mailbox)});
  }
  return read;
}

}  // namespace

std::vector<MEEmailAddress> parseAddressList(std::string_view field, std::string_view eightBitCharset) {
  std::vector<MEEmailAddress> addresses;
  for (const Mailbox& mailbox : mailboxes(field, eightBitCharset))
    addresses.push_back({mailbox.name.empty() ? mailbox.address : phrase(mailbox.name) + " <" + mailbox.address + ">"});
  return addresses;
}

std::string shownAddressList(std::string_view field, std::string_view eightBitCharset) {
  std::string shown;
  for (const MEEmailAddress& address : parseAddressList(field, eightBitCharset))
    shown += (shown.empty() ? "" : ", ") + address.rawString;
  if (!shown.empty()) return shown;
  const std::string entries = withGroupsOpenedUp(field);
  if (entries.find_first_not_of(", \t\r\n") == std::string::npos) return "";
  return decodedHeaderText(field, eightBitCharset);
}

std::string encodedAddress(const MEEmailAddress& address) {
  if (ascii::isASCII(address.rawString)) return address.rawString;
  const std::vector<Mailbox> read = mailboxes(address.rawString, {});
  if (read.empty()) return address.rawString;
  gmime::Object<InternetAddressList> list(internet_address_list_new());
  for (const Mailbox& mailbox : read) {
    gmime::Object<InternetAddress> written(
        internet_address_mailbox_new(mailbox.name.empty() ? nullptr : mailbox.name.c_str(), mailbox.address.c_str()));
    internet_address_list_add(list.get(), written.get());
  }
  return gmime::take(internet_address_list_to_string(list.get(), nullptr, TRUE));
}

}  // namespace mailkit
