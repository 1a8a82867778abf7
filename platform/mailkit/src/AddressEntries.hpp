#pragma once

// The entries of an address-list field, found by our own reading of its bytes
// as written, each to be handed to GMime on its own. GMime 3.2 reads a group
// inside a group by recursion, one level for each colon, and where an entry
// is broken it reads on from the next comma, even one inside a quoted string,
// a comment or brackets: some 40,000 colons overflow the stack, whatever
// seems to hide them, and a list of entries without "@" takes time quadratic
// in their number. It decodes what it takes for encoded words and raw 8-bit
// text in a charset of its own choosing, and it leaks what it read of a
// domain literal before a comment never closed.
//
// So an entry is handed to GMime as text in which nothing but its own
// structure is left to read: the bytes of the field are kept as they are,
// except that every byte GMime would decode or take for the structure of
// another entry is hidden, written as a character of its own in the Private
// Use Area that GMime reads as a letter, and put back by `bytesAsWritten`:
// bytes outside printable ASCII (8-bit text, ISO-2022 escapes, NUL), the
// "=" that begins an encoded word, and every ",", ";" and ":" left in an
// entry. Nothing is decoded before the structure is known, so no decoding
// makes a comma, a quote or an "@" that counts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mailkit {

class AddressEntries {
 public:
  // What is longer is no mailbox anyone writes; GMime would spend on it some
  // hundred times its bytes.
  static constexpr std::size_t kLongestEntry = 256 * 1024;

  explicit AddressEntries(std::string_view field);

  // The next entry that holds more than white space and is no longer than
  // kLongestEntry, as GMime is to read it; nothing at the end of the field.
  //
  // The field is unfolded. A "," outside quoted strings, comments and domain
  // literals ends an entry, and so does a ";", as people type it between
  // addresses. Groups are opened up: the name and colon of each are left
  // out, its members are entries of the list; groups do not nest, but a
  // colon inside a group is read as another one all the same. As GMime reads
  // them, angle brackets end at a "," or ";" too, and a "<" or "[" that is
  // never closed hides nothing; a quoted string or comment never closed runs
  // to the end of the field, where it is closed (GMime would read into it).
  std::optional<std::string> next();

  // Whether a colon read so far began a group.
  bool openedAGroup() const { return openedAGroup_; }

 private:
  void append(std::string& entry, std::size_t at) const;
  std::size_t after(std::size_t at) const;

  std::string_view field_;
  std::size_t at_ = 0;
  std::size_t lastAngleClose_;
  std::size_t lastLiteralClose_;
  bool openedAGroup_ = false;
};

// The bytes as written of text that GMime read of an entry.
std::string bytesAsWritten(std::string_view gmimeText);

}  // namespace mailkit
