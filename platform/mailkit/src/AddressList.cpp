// Address lists: their structure read with GMime on the bytes as written, one
// entry at a time (see AddressEntries), and only then each name decoded, so
// that nothing a name decodes to counts as structure, and no address is
// decoded at all (an encoded word may not stand in one). Names are written
// as encoded words of our own: GMime's "Q" encoding leaves an "=" as it
// stands, so that a name holding "=2C" would read back holding ",".
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AddressEntries.hpp"
#include "AsciiText.hpp"
#include "GMime.hpp"
#include "foundation/Text.hpp"
#include "mailkit/AddressList.hpp"
#include "mailkit/EncodedWords.hpp"

namespace mailkit {

namespace {

std::string asWritten(const char* gmimeText) { return bytesAsWritten(gmimeText ? gmimeText : ""); }

// An address holding one is none anyone can write to, nor one GMime writes
// as it stands: NUL, the C0 controls, DEL.
bool isControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// A name written as encoded words in UTF-8, each of whole characters and
// within the 75 characters a word may have.
std::string asEncodedWords(std::string_view name) {
  constexpr std::size_t kMostBytesAWord = 45;
  auto isContinuationByte = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  std::string words;
  for (std::size_t at = 0, length = 0; at < name.size(); at += length) {
    length = std::min(kMostBytesAWord, name.size() - at);
    while (at + length < name.size() && length > 1 && isContinuationByte(name[at + length])) --length;
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(name.data() + at), length);
    words += (words.empty() ? "=?UTF-8?B?" : " =?UTF-8?B?") + gmime::take(base64) + "?=";
  }
  return words;
}

// A name as a phrase of an address field that reads back as itself: as it
// stands when it is made of words only, else a quoted string with its quotes
// and backslashes escaped. GMime's own quoting takes a quote inside the name
// for the start of a quoted stretch, so a name such as `a" <x@y>, b` would
// come out as two mailboxes when the field is read again. A name that would
// read as other text (one holding what reads as an encoded word) is written
// as encoded words of its own.
std::string phrase(std::string_view name) {
  if (holdsEncodedWords(name)) return asEncodedWords(name);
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

struct Mailbox {
  std::string name;  // decoded; empty when there is none
  std::string address;
};

// "Name <address>", or the bare address when there is no name.
std::string mailboxText(std::string_view phrase, std::string_view address) {
  return phrase.empty() ? std::string(address) : std::string(phrase) + " <" + std::string(address) + ">";
}

std::vector<WrittenMailbox> readMailboxes(std::string_view field, std::string_view eightBitCharset, bool readsBack);

// Whether the address, written out bare and in angle brackets, reads back
// as one mailbox with that address.
bool readsBackAsItself(const std::string& address) {
  for (const std::string& written : {address, "<" + address + ">"}) {
    const std::vector<WrittenMailbox> read = readMailboxes(written, {}, false);
    if (read.size() != 1 || read.front().address != address) return false;
  }
  return true;
}

// The mailboxes GMime reads of the field's entries, the first
// kMostMailboxesOfAField of them. What is no address anyone can write to is
// left out, and so is, where `readsBack`, an address that, written out bare
// or in angle brackets, does not read back as itself: GMime writes an IDNA
// label in Unicode, which may spell a hidden byte, and a colon in an
// address would begin a group.
std::vector<WrittenMailbox> readMailboxes(std::string_view field, std::string_view eightBitCharset, bool readsBack) {
  gmime::initialise();
  std::vector<WrittenMailbox> read;
  AddressEntries entries(field, eightBitCharset);
  while (read.size() < kMostMailboxesOfAField) {
    const std::optional<std::string> entry = entries.next();
    if (!entry) break;
    gmime::Object<InternetAddressList> list(internet_address_list_parse(gmime::parserOptions(), entry->c_str()));
    for (int i = 0; list && i < internet_address_list_length(list.get()) && read.size() < kMostMailboxesOfAField; ++i) {
      InternetAddress* found = internet_address_list_get_address(list.get(), i);
      if (!INTERNET_ADDRESS_IS_MAILBOX(found)) continue;
      const std::string written = asWritten(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(found)));
      // A word of 8-bit bytes that are not UTF-8 is a letter to GMime only
      // as we hide it: GMime alone refuses it where no domain makes it an
      // address (an "@" in a quoted local part is none).
      const std::size_t at = written.rfind('@');
      const bool hasADomain = at != std::string::npos && written.find('"', at) == std::string::npos;
      if (!hasADomain && !platform::text::isValidUTF8(written)) continue;
      std::string address = platform::text::repairUTF8(written);
      if (address.empty() || std::ranges::any_of(address, isControlCharacter)) continue;
      if (readsBack && !readsBackAsItself(address)) continue;
      const char* name = internet_address_get_name(found);
      read.push_back({nameAsWritten(name ? name : ""), std::move(address)});
    }
  }
  return read;
}

// The mailboxes of the field, their names decoded. An escape that did not
// decode (ISO-2022 that is none) is left out of a name: it shows as nothing,
// and the name would read as ISO-2022 once written. Other control
// characters show as spaces: none may reach a header field.
std::vector<Mailbox> decodedMailboxes(std::string_view field, std::string_view eightBitCharset) {
  std::vector<Mailbox> read;
  for (WrittenMailbox& written : writtenMailboxes(field, eightBitCharset)) {
    std::string name = decodedHeaderText(written.name, eightBitCharset);
    std::erase(name, '\x1b');
    std::ranges::replace_if(name, isControlCharacter, ' ');
    read.push_back({platform::text::trimWhitespaceAndNewlines(name), std::move(written.address)});
  }
  return read;
}

// The address as a header field sends it: a domain outside ASCII as IDNA,
// as GMime writes it, where that is letters, digits, hyphens and dots and
// reads back as itself; else as written, in UTF-8. IDNA maps characters
// to others ("，" to ",", "＠" to "@", a no-break space to a space), which
// would make structure.
std::string sentAddress(const std::string& address) {
  const std::size_t domain = address.rfind('@') + 1;
  if (domain == 0) return address;
  gmime::Object<InternetAddress> mailbox(internet_address_mailbox_new(nullptr, address.c_str()));
  const char* idn = internet_address_mailbox_get_idn_addr(INTERNET_ADDRESS_MAILBOX(mailbox.get()));
  const std::string_view ascii = idn ? idn : "";
  auto isLetterDigitHyphenOrDot = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; };
  const bool isHostName = ascii.size() > domain && ascii.substr(0, domain) == std::string_view(address).substr(0, domain) &&
                          std::ranges::all_of(ascii.substr(domain), isLetterDigitHyphenOrDot);
  return isHostName && readsBackAsItself(std::string(ascii)) ? std::string(ascii) : address;
}

}  // namespace

std::vector<WrittenMailbox> writtenMailboxes(std::string_view field, std::string_view eightBitCharset) {
  return readMailboxes(field, eightBitCharset, true);
}

std::vector<MEEmailAddress> parseAddressList(std::string_view field, std::string_view eightBitCharset) {
  std::vector<MEEmailAddress> addresses;
  for (const Mailbox& mailbox : decodedMailboxes(field, eightBitCharset))
    addresses.push_back({mailboxText(phrase(mailbox.name), mailbox.address)});
  return addresses;
}

std::string shownAddressList(std::string_view field, std::string_view eightBitCharset) {
  std::string shown;
  for (const MEEmailAddress& address : parseAddressList(field, eightBitCharset))
    shown += (shown.empty() ? "" : ", ") + address.rawString;
  if (!shown.empty() || !AddressEntries(field, eightBitCharset).next()) return shown;
  return decodedHeaderText(field, eightBitCharset);
}

std::string encodedAddress(const MEEmailAddress& address) {
  if (ascii::isASCII(address.rawString)) return address.rawString;
  const std::vector<Mailbox> read = decodedMailboxes(address.rawString, {});
  if (read.empty()) return address.rawString;
  std::string encoded;
  for (const Mailbox& mailbox : read) {
    const std::string name = ascii::isASCII(mailbox.name) ? phrase(mailbox.name) : asEncodedWords(mailbox.name);
    encoded += (encoded.empty() ? "" : ", ") + mailboxText(name, sentAddress(mailbox.address));
  }
  return encoded;
}

}  // namespace mailkit
