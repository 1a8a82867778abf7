#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mailkit/Address.hpp"

namespace mailkit {

// The mailboxes of an address-list field, each as "Name <address>" (the name
// decoded and quoted where it must be) or as the bare address; the members
// of a group stand in its place, groups inside groups too, however many. A
// ";" outside a group separates addresses as a "," does; a "<" or "[" that
// is never closed hides nothing. What is not an address at all is dropped.
// Raw 8-bit text that is not UTF-8 is read in `eightBitCharset`, if given.
std::vector<MEEmailAddress> parseAddressList(std::string_view field, std::string_view eightBitCharset = {});

// An address-list field as a reader shows it: its mailboxes, joined by
// ", "; when none can be read from it, its decoded text, unless it holds
// nothing but group names (as "undisclosed-recipients:;" does).
std::string shownAddressList(std::string_view field, std::string_view eightBitCharset = {});

// An address-list entry ready for a header field: entries in ASCII stay as
// they are; others get their names as encoded words.
std::string encodedAddress(const MEEmailAddress& address);

}  // namespace mailkit
