#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mailkit {

// Text of a mail part or header in its charset, as UTF-8, read as a mail
// reader reads it: with the declared charset when that reads the bytes well,
// a sequence it does not take read as U+FFFD; when it reads them poorly
// (most of the characters outside ASCII stray bytes not valid in it; a cut
// UTF-8 character does not count; text in ASCII under a label that reads
// ASCII as other characters, see readsASCIIAsASCII), is unknown or not
// given, with
// `nextCharset` (a part's own idea of its charset, such as an HTML part's
// <meta>), then as UTF-8 when the bytes are valid UTF-8, else as
// windows-1252, which takes nearly every byte. Bytes that are valid UTF-8
// with characters outside ASCII are read as UTF-8 whenever a charset would
// replace any of them. Bytes carrying ISO-2022 escapes are read as
// ISO-2022-JP when the declared charset leaves the escapes standing
// (Japanese mail labelled as ASCII, or not labelled at all). NUL characters
// are dropped: they end the text for most readers and mean nothing in mail.
std::string textInUTF8(std::string_view bytes, std::string_view charset, std::string_view nextCharset = {});

// Whether `textInUTF8` keeps the charset for the bytes: it reads them well.
bool readsWell(std::string_view bytes, std::string_view charset);

// For each of the bytes, whether it is an ASCII byte that ends a character
// of the charset begun by a byte above 0x7F (Shift_JIS "ソ" ends in a
// backslash, Big5 "一" in an "@"): none where ICU does not know the charset.
std::vector<bool> asciiSecondBytes(std::string_view bytes, std::string_view charset);

// Whether the charset reads text written in ASCII as itself. Not so for
// EBCDIC, or UTF-16 and UTF-32 without a byte order mark: under such a label
// a part whose bytes are all printable ASCII (under EBCDIC also mostly so,
// the rest above 0x7F, as Latin-1 text is) does not read well, any other is
// read as the label says, and raw header text, ASCII by definition, is never
// read in it. False for a charset ICU does not know.
bool readsASCIIAsASCII(std::string_view charset);

}  // namespace mailkit
