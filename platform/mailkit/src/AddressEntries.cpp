#include "AddressEntries.hpp"

namespace mailkit {

namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// A byte hidden from GMime is written as U+F700 plus the byte, in UTF-8: a
// letter to GMime, and a character no field is meant to hold.
constexpr char32_t kHiddenByteBase = 0xF700;
constexpr unsigned char kHiddenByteLead = 0xEF;

void appendHidden(std::string& text, unsigned char byte) {
  const char32_t code = kHiddenByteBase + byte;
  text += static_cast<char>(0xE0 | (code >> 12));
  text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (code & 0x3F));
}

// Bytes GMime would read as 8-bit text in a charset of its own choosing, or
// refuse the whole entry for (NUL, control characters, ISO-2022 escapes).
bool isOutsidePrintableASCII(unsigned char c) { return (c < 0x20 && c != '\t') || c >= 0x7F; }

}  // namespace

AddressEntries::AddressEntries(std::string_view field)
    : field_(field), lastAngleClose_(field.rfind('>')), lastLiteralClose_(field.rfind(']')) {}

std::size_t AddressEntries::after(std::size_t at) const {
  do {
    ++at;
  } while (at < field_.size() && isLineBreak(field_[at]));
  return at;
}

void AddressEntries::append(std::string& entry, std::size_t at) const {
  const auto c = static_cast<unsigned char>(field_[at]);
  const std::size_t next = after(at);
  const bool beginsAnEncodedWord = c == '=' && next < field_.size() && field_[next] == '?';
  if (isOutsidePrintableASCII(c) || c == ',' || c == ';' || c == ':' || beginsAnEncodedWord) {
    appendHidden(entry, c);
  } else {
    entry += static_cast<char>(c);
  }
}

std::optional<std::string> AddressEntries::next() {
  auto closes = [](std::size_t at, std::size_t lastClose) { return lastClose != std::string_view::npos && at < lastClose; };
  while (at_ < field_.size()) {
    std::string entry;
    std::size_t bytes = 0;  // of the field read into the entry
    auto add = [&](std::size_t at) {
      if (++bytes <= kLongestEntry) append(entry, at);
    };
    bool quoted = false, angle = false, literal = false, ended = false;
    std::size_t comment = 0;  // depth
    for (; at_ < field_.size() && !ended; ++at_) {
      const char c = field_[at_];
      if (isLineBreak(c)) continue;
      if (quoted || comment > 0) {
        if (c == '\\' && after(at_) < field_.size()) {
          add(at_);
          at_ = after(at_);
        } else if (c == '\\') {
          // Nothing follows to escape: as a backslash, it would escape the
          // quote or parenthesis that closes the quoted string or comment.
          if (++bytes <= kLongestEntry) appendHidden(entry, '\\');
          continue;
        } else if (quoted) {
          quoted = c != '"';
        } else if (c == '(' || c == ')') {
          comment = c == '(' ? comment + 1 : comment - 1;
        }
        add(at_);
        continue;
      }
      if (literal) {
        literal = c != ']';  // a domain literal holds no quoted string, comment or brackets
        add(at_);
        continue;
      }
      switch (c) {
        case '"': quoted = true; break;
        case '(': comment = 1; break;
        case '<': angle = angle || closes(at_, lastAngleClose_); break;
        case '>': angle = false; break;
        case '[': literal = closes(at_, lastLiteralClose_); break;
        case ':':
          if (angle) break;
          entry.clear();  // a group's name
          bytes = 0;
          openedAGroup_ = true;
          continue;
        case ',':
        case ';':
          ended = true;
          continue;
        default: break;
      }
      add(at_);
    }
    if (bytes > kLongestEntry || entry.find_first_not_of(" \t") == std::string::npos) continue;
    entry.append(comment, ')');
    if (quoted) entry += '"';
    return entry;
  }
  return std::nullopt;
}

std::string bytesAsWritten(std::string_view gmimeText) {
  std::string bytes;
  bytes.reserve(gmimeText.size());
  for (std::size_t i = 0; i < gmimeText.size(); ++i) {
    const auto lead = static_cast<unsigned char>(gmimeText[i]);
    const auto second = i + 2 < gmimeText.size() ? static_cast<unsigned char>(gmimeText[i + 1]) : 0;
    if (lead == kHiddenByteLead && second >= 0x9C && second <= 0x9F) {
      bytes += static_cast<char>(((second & 0x03) << 6) | (static_cast<unsigned char>(gmimeText[i + 2]) & 0x3F));
      i += 2;
    } else {
      bytes += gmimeText[i];
    }
  }
  return bytes;
}

}  // namespace mailkit
