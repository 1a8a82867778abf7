#include "AddressEntries.hpp"

#include <cctype>
#include <vector>

#include "AsciiText.hpp"
#include "GMime.hpp"
#include "foundation/Text.hpp"
#include "mailkit/Charsets.hpp"

namespace mailkit {

namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// Whether a "<" or "[" at `at` opens brackets: only where a ">" or "]"
// follows somewhere in the field.
bool closesLater(std::size_t at, std::size_t lastClose) { return lastClose != std::string_view::npos && at < lastClose; }

// A byte hidden from GMime is written as U+F700 plus the byte, in UTF-8, and
// a backslash that quotes the next byte as U+F6FF: letters to GMime, and
// characters no field is meant to hold.
constexpr char32_t kHiddenByteBase = 0xF700;
constexpr char32_t kQuotingBackslash = 0xF6FF;
constexpr unsigned char kHiddenLead = 0xEF;

void appendCharacter(std::string& text, char32_t code) {
  text += static_cast<char>(0xE0 | (code >> 12));
  text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (code & 0x3F));
}

void appendHidden(std::string& text, unsigned char byte) { appendCharacter(text, kHiddenByteBase + byte); }

// Bytes GMime would read as 8-bit text in a charset of its own choosing, or
// refuse the whole entry for (NUL, control characters, ISO-2022 escapes).
bool isOutsidePrintableASCII(unsigned char c) { return (c < 0x20 && c != '\t') || c >= 0x7F; }

bool isControlCharacter(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// For each byte of the field, whether it is an ASCII byte that is the
// second byte of a character of raw 8-bit text in the charset: none in
// UTF-8, where the charset does not read ASCII as ASCII (ISO-2022-JP's
// characters are ASCII bytes throughout), or where the field does not read
// well in it, so that the structure is read in the charset the names are.
std::vector<bool> secondBytesOfCharacters(std::string_view field, std::string_view eightBitCharset) {
  if (ascii::isASCII(field) || platform::text::isValidUTF8(field) || !readsASCIIAsASCII(eightBitCharset) ||
      !readsWell(field, eightBitCharset))
    return {};
  return asciiSecondBytes(field, eightBitCharset);
}

// Where a reader of bytes reads quoted strings, comments, brackets and
// domain literals otherwise than we do, who take a backslash, "@" or
// bracket that ends a character for part of it: from the first byte where
// the two readings part to the first where they are in the same place
// again, or to the end of the field (`end` nothing; `readsOn` where the
// reader of bytes reads more than quoted strings and comments in it). A
// backslash that quotes a letter to one of them only parts them where it
// quotes what ends a quoted string or comment.
std::vector<AddressEntries::Divergence> divergences(std::string_view field, const std::vector<bool>& secondBytes) {
  std::vector<AddressEntries::Divergence> found;
  if (secondBytes.empty()) return found;
  const std::size_t lastAngleClose = field.rfind('>'), lastLiteralClose = field.rfind(']');
  struct Reading {
    bool quoted = false, escaped = false, angle = false, literal = false;
    std::size_t comment = 0;
    bool isWhereTheOtherIs(const Reading& other) const {
      return quoted == other.quoted && angle == other.angle && literal == other.literal && comment == other.comment;
    }
  };
  auto step = [&](Reading& r, std::size_t at, bool byBytes) {
    const char c = field[at];
    const bool isALetter = !byBytes && secondBytes[at];
    if (r.escaped) {
      r.escaped = false;
    } else if (r.quoted || r.comment > 0) {
      if (c == '\\' && !isALetter) r.escaped = true;
      else if (r.quoted) r.quoted = c != '"';
      else if (c == '(') ++r.comment;
      else if (c == ')') --r.comment;
    } else if (r.literal) {
      r.literal = c != ']';
    } else if (c == '"') {
      r.quoted = true;
    } else if (c == '(') {
      r.comment = 1;
    } else if (c == '<') {
      r.angle = r.angle || closesLater(at, lastAngleClose);
    } else if (c == '>' || c == ',' || c == ';') {
      r.angle = false;
    } else if (c == '[' && !(secondBytes[at] && !r.angle)) {
      // Outside angle brackets, as we read it, a bracket that ends a
      // character begins no domain literal; nor to a reader of bytes, as
      // GMime reads past it in a name to the next comma.
      r.literal = closesLater(at, lastLiteralClose);
    }
  };
  Reading ours, theirs;
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (isLineBreak(field[at])) continue;
    step(ours, at, false);
    step(theirs, at, true);
    const bool parted = !found.empty() && !found.back().end;
    const bool together = ours.isWhereTheOtherIs(theirs);
    if (!parted && !together) found.push_back({at, std::nullopt, false});
    if (parted && together) found.back().end = at;
    if (parted && !theirs.quoted && theirs.comment == 0) found.back().readsOn = true;
  }
  return found;
}

// Whether GMime takes the comma after the piece into the name of a mailbox
// that follows, as it does after a phrase that no address ends: asked with
// an address of our own after the comma.
bool commaAfterJoins(std::string_view piece) {
  std::string text(piece);
  text += ", <";
  appendHidden(text, 0);
  text += '>';
  gmime::Object<InternetAddressList> list(internet_address_list_parse(gmime::parserOptions(), text.c_str()));
  const int length = list ? internet_address_list_length(list.get()) : 0;
  if (length == 0) return false;
  InternetAddress* last = internet_address_list_get_address(list.get(), length - 1);
  if (!INTERNET_ADDRESS_IS_MAILBOX(last)) return false;
  const char* address = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(last));
  const char* name = internet_address_get_name(last);
  return address && bytesAsWritten(address) == std::string(1, '\0') && name && *name;
}

// The bytes as written of text that GMime read, and where in them a
// backslash quotes the next byte.
struct Written {
  std::string bytes;
  std::vector<std::size_t> quotingBackslashes;
};

Written written(std::string_view gmimeText) {
  Written text;
  text.bytes.reserve(gmimeText.size());
  for (std::size_t i = 0; i < gmimeText.size(); ++i) {
    const auto lead = static_cast<unsigned char>(gmimeText[i]);
    const auto second = i + 2 < gmimeText.size() ? static_cast<unsigned char>(gmimeText[i + 1]) : 0;
    const auto third = i + 2 < gmimeText.size() ? static_cast<unsigned char>(gmimeText[i + 2]) : 0;
    const char32_t code = lead == kHiddenLead ? 0xF000 | ((second & 0x3F) << 6) | (third & 0x3F) : 0;
    if (code >= kHiddenByteBase && code <= kHiddenByteBase + 0xFF && (second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
      text.bytes += static_cast<char>(code - kHiddenByteBase);
      i += 2;
    } else if (code == kQuotingBackslash && (second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
      text.quotingBackslashes.push_back(text.bytes.size());
      text.bytes += '\\';
      i += 2;
    } else {
      text.bytes += gmimeText[i];
    }
  }
  return text;
}

}  // namespace

struct AddressEntries::Entry {
  std::string text;
  std::size_t bytes = 0;  // of the field read into it
  std::size_t joiningComma = std::string::npos;  // where the last comma that joins pieces is hidden in the text
};

// What a piece of the field up to a "," or ";" holds, as GMime reads a
// phrase: words (atoms and quoted strings), white space, comments, and dots
// after the first word. A piece is broken where it holds a quoted string or
// comment that the field ends in: GMime alone may read an address before
// it, or one after a comma inside it.
struct AddressEntries::Piece {
  bool endedByAComma = false;
  bool isBroken = false;
  bool hasAWord = false;
  char stop = 0;  // the first character outside quoted strings and comments that no phrase holds
  std::size_t textStart = 0;  // where its text begins in the entry: after a group's name
  bool isAPhrase() const { return hasAWord && stop == 0; }
};

// Read up to its first NUL, as GMime and every reader that takes the field
// for a C string reads it.
AddressEntries::AddressEntries(std::string_view field, std::string_view eightBitCharset)
    : field_(field.substr(0, field.find('\0'))),
      secondBytes_(secondBytesOfCharacters(field_, eightBitCharset)),
      divergences_(divergences(field_, secondBytes_)),
      lastAngleClose_(field_.rfind('>')),
      lastLiteralClose_(field_.rfind(']')) {}

// Whether the entry from `start` to `end` is read otherwise by a reader of
// bytes: it overlaps a stretch the two readings part in, but for the entry
// a stretch begins in where in the rest of the field the reader of bytes
// reads nothing but one quoted string or comment (`"ソ" <s@example.jp>` in
// Shift_JIS).
bool AddressEntries::isReadOtherwiseByAReaderOfBytes(std::size_t start, std::size_t end) {
  while (nextDivergence_ < divergences_.size() && divergences_[nextDivergence_].end &&
         *divergences_[nextDivergence_].end < start)
    ++nextDivergence_;
  if (nextDivergence_ == divergences_.size()) return false;
  const Divergence& stretch = divergences_[nextDivergence_];
  if (stretch.start >= end) return false;
  return stretch.end || stretch.readsOn || stretch.start < start;
}

bool AddressEntries::isSecondByte(std::size_t at) const { return at < secondBytes_.size() && secondBytes_[at]; }

std::size_t AddressEntries::after(std::size_t at) const {
  do {
    ++at;
  } while (at < field_.size() && isLineBreak(field_[at]));
  return at;
}

void AddressEntries::append(Entry& entry, std::size_t at, bool outsideBrackets) const {
  if (++entry.bytes > kLongestEntry) return;
  // Whether the unfolded field goes on at `from` with these letters, in any case.
  auto goesOnWith = [this](std::size_t from, std::string_view lowerCase) {
    for (char letter : lowerCase) {
      if (from >= field_.size() || std::tolower(static_cast<unsigned char>(field_[from])) != letter) return false;
      from = after(from);
    }
    return true;
  };
  const auto c = static_cast<unsigned char>(field_[at]);
  if (isOutsidePrintableASCII(c) || c == ',' || c == ';' || c == ':' || (outsideBrackets && isSecondByte(at)) ||
      goesOnWith(at, "=?") || goesOnWith(at, "xn--")) {
    appendHidden(entry.text, c);
  } else {
    entry.text += static_cast<char>(c);
  }
}

// Reads the piece of the field from `at` into the entry, `at` then after
// the "," or ";" that ends it. Without an entry, it looks ahead: it stops at
// the piece's first stop and leaves groups as they are.
AddressEntries::Piece AddressEntries::readPiece(std::size_t& at, Entry* entry) {
  Piece piece;
  if (entry) piece.textStart = entry->text.size();
  bool quoted = false, angle = false, literal = false;
  std::size_t comment = 0;  // depth
  auto add = [&](std::size_t from) {
    if (entry) append(*entry, from, !angle && !literal);
  };
  for (; at < field_.size(); ++at) {
    const char c = field_[at];
    if (isLineBreak(c)) continue;
    if (quoted || comment > 0) {
      if (c == '\\' && !isSecondByte(at)) {
        // Hidden with the byte it quotes, so that GMime takes no backslash
        // out (nameAsWritten does).
        const std::size_t quotedByte = after(at);
        if (quotedByte == field_.size()) {
          at = quotedByte;
          break;
        }
        if (entry && (entry->bytes += 2) <= kLongestEntry) {
          appendCharacter(entry->text, kQuotingBackslash);
          appendHidden(entry->text, static_cast<unsigned char>(field_[quotedByte]));
        }
        at = quotedByte;
        continue;
      }
      if (quoted) {
        quoted = c != '"';
      } else if (c == '(' || c == ')') {
        comment = c == '(' ? comment + 1 : comment - 1;
      }
      add(at);
      continue;
    }
    if (literal) {
      literal = c != ']';  // a domain literal holds no quoted string, comment or brackets
      add(at);
      continue;
    }
    auto stopsAPhrase = [&piece](char stop) {
      if (piece.stop == 0) piece.stop = stop;
    };
    if (!angle && isSecondByte(at)) {
      // A backslash, "@" or square bracket that ends a character of a name.
      piece.hasAWord = true;
      add(at);
      continue;
    }
    if (isControlCharacter(static_cast<unsigned char>(c))) {
      // GMime refuses it in a name and ends an address at it: it is handed
      // over as it is.
      stopsAPhrase(c);
      if (!entry) return piece;
      if (++entry->bytes <= kLongestEntry) entry->text += c;
      continue;
    }
    switch (c) {
      case '"':
        quoted = true;
        piece.hasAWord = true;
        break;
      case '(': comment = 1; break;
      case '[':
        literal = closesLater(at, lastLiteralClose_);
        stopsAPhrase(c);
        break;
      case '<':
        angle = angle || closesLater(at, lastAngleClose_);
        stopsAPhrase(c);
        break;
      case '>':
        angle = false;
        stopsAPhrase(c);
        break;
      case ')':
      case ']':
      case '\\':  // it quotes nothing outside quoted strings and comments: GMime refuses it
      case '@': stopsAPhrase(c); break;
      case '.':
        if (!piece.hasAWord) stopsAPhrase(c);
        break;
      case ':':
        if (angle) break;
        if (!entry) return Piece{.stop = c};
        *entry = Entry{};  // a group's name
        piece = Piece{};
        continue;
      case ',':
      case ';':
        piece.endedByAComma = c == ',';
        ++at;
        return piece;
      case ' ':
      case '\t': break;
      default: piece.hasAWord = true; break;
    }
    if (!entry && piece.stop != 0) return piece;
    add(at);
  }
  piece.isBroken = quoted || comment > 0;
  return piece;
}

// Whether the comma before at_ belongs to a name, as GMime reads it: after
// a phrase, it looks ahead over more phrases and their commas and takes the
// comma for part of the name unless they end in an "@", a piece with no
// word or the end of the field. The answer holds for every comma looked
// ahead over, which keeps the reading linear.
bool AddressEntries::commaJoinsThePiecesAfterIt() {
  if (at_ > lookedAheadTo_) {
    std::size_t at = at_;
    Piece piece;
    do {
      lookedAheadTo_ = at;
      piece = readPiece(at, nullptr);
    } while (piece.endedByAComma && piece.isAPhrase());
    commasJoin_ = piece.stop != 0 && piece.stop != '@';
  }
  return commasJoin_;
}

std::optional<std::string> AddressEntries::next() {
  while (at_ < field_.size() && entriesLeft_ > 0) {
    const std::size_t entryStart = at_;
    Entry entry;
    bool isBroken = false;
    for (;;) {
      Piece piece = readPiece(at_, &entry);
      isBroken = piece.isBroken;  // a broken piece ends the entry
      // GMime refuses a name in which a comma is followed by a dot: it is
      // shown that comma, to refuse it.
      if (piece.stop == '.' && entry.joiningComma != std::string::npos) {
        entry.text[entry.joiningComma] = ',';
        entry.text.erase(entry.joiningComma + 1, 2);
        piece.textStart -= 2;
      }
      if (piece.isBroken || !piece.endedByAComma || !commaJoinsThePiecesAfterIt()) break;
      if (!piece.isAPhrase() &&
          (entry.bytes > kLongestEntry || !commaAfterJoins(std::string_view(entry.text).substr(piece.textStart))))
        break;
      if (++entry.bytes > kLongestEntry) continue;
      entry.joiningComma = entry.text.size();
      appendHidden(entry.text, ',');
    }
    isBroken = isBroken || isReadOtherwiseByAReaderOfBytes(entryStart, at_);
    if (isBroken || entry.bytes > kLongestEntry || entry.text.find_first_not_of(" \t") == std::string::npos) continue;
    --entriesLeft_;
    return std::move(entry.text);
  }
  return std::nullopt;
}

std::string bytesAsWritten(std::string_view gmimeText) { return written(gmimeText).bytes; }

std::string nameAsWritten(std::string_view gmimeText) {
  const Written name = written(gmimeText);
  std::string unquoted;
  auto quoting = name.quotingBackslashes.begin();
  for (std::size_t i = 0; i < name.bytes.size(); ++i) {
    if (quoting != name.quotingBackslashes.end() && *quoting == i) {
      ++quoting;
      continue;
    }
    unquoted += name.bytes[i];
  }
  return unquoted;
}

}  // namespace mailkit
