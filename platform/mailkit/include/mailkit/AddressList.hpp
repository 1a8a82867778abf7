#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mailkit/Address.hpp"

namespace mailkit {

// The most mailboxes read of one field: real mail names a few thousand at
// most.
inline constexpr std::size_t kMostMailboxesOfAField = 10'000;
// The most entries read of one field, each a reading by GMime: ten for each
// mailbox read at most, however many entries name none.
inline constexpr std::size_t kMostEntriesOfAField = 100'000;

// A mailbox of an address-list field as written: its name's bytes, not yet
// decoded, and its address (in UTF-8, a byte that is not read as U+FFFD).
struct WrittenMailbox {
  std::string name;  // empty when there is none
  std::string address;
};

// The first kMostMailboxesOfAField mailboxes of an address-list field, read
// with GMime on its bytes as written: the members of a group stand in its
// place, groups inside groups too, however many. A ";" outside a group
// separates addresses as a "," does; a "<" or "[" that is never closed hides
// nothing. What is not an address at all is dropped (one holding a NUL or a
// control character too, or one that, written out bare, does not read back
// as itself), and so is what GMime alone refuses (a quoted string or comment
// never closed, a control character outside them) and an entry longer than
// any mailbox (256 KB); entries past the 100,000th are not read. A name's
// quoted pairs are undone. A backslash, "@" or square bracket that is the
// second byte of a character of raw 8-bit text in `eightBitCharset`
// (Shift_JIS, Big5) is part of the name.
std::vector<WrittenMailbox> writtenMailboxes(std::string_view field, std::string_view eightBitCharset = {});

// The mailboxes of an address-list field, each as "Name <address>" or as the
// bare address: the names decoded (encoded words, raw 8-bit text that is not
// UTF-8 in `eightBitCharset` if given, ISO-2022 escapes) once the structure
// is read, and quoted where they must be; the addresses as written.
std::vector<MEEmailAddress> parseAddressList(std::string_view field, std::string_view eightBitCharset = {});

// An address-list field as a reader shows it: its mailboxes, joined by
// ", "; when none can be read from it, its decoded text, unless it holds
// nothing but group names (as "undisclosed-recipients:;" does) and entries
// too long to be mailboxes.
std::string shownAddressList(std::string_view field, std::string_view eightBitCharset = {});

// An address-list entry ready for a header field: entries in ASCII stay as
// they are; others get their names as encoded words.
std::string encodedAddress(const MEEmailAddress& address);

}  // namespace mailkit
