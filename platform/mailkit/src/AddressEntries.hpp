#pragma once

// The entries of an address-list field, found by our own reading of its bytes
// as written, each to be handed to GMime on its own. GMime 3.2 reads a group
// inside a group by recursion, one level for each colon, and where an entry
// is broken it reads on from the next comma, even one inside a quoted string,
// a comment or brackets: some 40,000 colons overflow the stack, whatever
// seems to hide them. At each comma after a name with no address it looks
// ahead for the address the name may belong to, which takes time quadratic
// in the number of such names. It decodes what it takes for encoded words
// and raw 8-bit text in a charset of its own choosing, writes an IDNA label
// ("xn--") of a domain in Unicode, takes a backslash in a quoted string out,
// also where it is the second byte of a Shift_JIS or Big5 character, and
// leaks what it read of a domain literal before a comment never closed.
//
// So an entry is handed to GMime as text in which nothing but its own
// structure is left to read: the bytes of the field are kept as they are,
// except that every byte GMime would decode or take for the structure of
// another entry is hidden, written as a character of its own in the Private
// Use Area that GMime reads as a letter, and put back by `bytesAsWritten`:
// bytes outside printable ASCII (8-bit text, and control characters in quoted
// strings, comments and brackets: ISO-2022 escapes), the
// "=" that begins an encoded word, the "x" that begins "xn--", a backslash
// in a quoted string or comment with the byte it quotes, an ASCII byte that
// is the second byte of a character of raw 8-bit text in the message's
// charset (a backslash, "@" or square bracket of Shift_JIS or Big5), and
// every ",", ";" and ":" left in an entry. Nothing is decoded before the
// structure is known, so no decoding makes a comma, a quote or an "@" that
// counts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailkit/AddressList.hpp"

namespace mailkit {

class AddressEntries {
 public:
  // What is longer is no mailbox anyone writes; GMime would spend on it some
  // hundred times its bytes.
  static constexpr std::size_t kLongestEntry = 256 * 1024;

  // A stretch of the field that a reader of bytes, who takes every
  // backslash and bracket for what it is in ASCII, reads otherwise.
  struct Divergence {
    std::size_t start;
    std::optional<std::size_t> end;  // nothing: to the end of the field
    bool readsOn;  // whether the reader of bytes leaves quoted strings and comments in it
  };

  // Raw 8-bit text of the field is read in `eightBitCharset` where it is
  // not UTF-8 and the charset reads ASCII as ASCII, to tell which bytes end
  // a character.
  explicit AddressEntries(std::string_view field, std::string_view eightBitCharset = {});

  // The next entry that holds more than white space and is no longer than
  // kLongestEntry, as GMime is to read it; nothing at the end of the field
  // or after kMostEntriesOfAField entries.
  //
  // The field is unfolded. A "," outside quoted strings, comments and domain
  // literals ends an entry, and so does a ";", as people type it between
  // addresses; but as GMime reads it, a comma after a name with no address
  // ("Smith, John <j@x.org>") is part of the name when the names after it
  // end in anything but an "@", an empty entry or the end of the field.
  // Groups are opened up: the name and colon of each are left out, its
  // members are entries of the list; groups do not nest, but a colon inside
  // a group is read as another one all the same. As GMime reads them, angle
  // brackets end at a "," or ";" too, and a "<" or "[" that is never closed
  // hides nothing. A backslash or a control character outside quoted
  // strings and comments is left as it is, for GMime to refuse or end an
  // address at. An entry that holds a quoted string or comment that the
  // field ends in is none (GMime alone may read an address before it, or
  // one after a comma inside it). Where a reader of bytes, who takes a
  // backslash or bracket that ends a character for what it is in ASCII,
  // reads quoted strings, comments or brackets otherwise, the entries it
  // reads otherwise are none, but for the one where it parts from us for
  // the rest of the field. Nothing after a NUL is read.
  std::optional<std::string> next();

 private:
  struct Entry;
  struct Piece;

  Piece readPiece(std::size_t& at, Entry* entry);
  bool isReadOtherwiseByAReaderOfBytes(std::size_t start, std::size_t end);
  bool commaJoinsThePiecesAfterIt();
  bool isSecondByte(std::size_t at) const;
  void append(Entry& entry, std::size_t at, bool outsideBrackets) const;
  std::size_t after(std::size_t at) const;

  std::string_view field_;
  std::vector<bool> secondBytes_;  // see isSecondByte; empty where the field has none
  std::vector<Divergence> divergences_;  // from a reader of bytes, in the field's order
  std::size_t at_ = 0;
  std::size_t lastAngleClose_;
  std::size_t lastLiteralClose_;
  std::size_t entriesLeft_ = kMostEntriesOfAField;
  // Up to where the pieces after a comma were looked ahead at, and whether
  // their commas join them.
  std::size_t lookedAheadTo_ = 0;
  bool commasJoin_ = false;
  std::size_t nextDivergence_ = 0;
};

// The bytes as written of text that GMime read of an entry.
std::string bytesAsWritten(std::string_view gmimeText);

// The bytes as written of a name that GMime read of an entry, each
// backslash that quotes the next byte in a quoted string or comment taken
// out.
std::string nameAsWritten(std::string_view gmimeText);

}  // namespace mailkit
