#pragma once

#include <string>
#include <string_view>

namespace mailkit {

// Text/enriched, or text/richtext where `isRichtext`, as the HTML a mail
// reader shows it as, made by GMime's enriched filter: formatting commands
// become markup or nothing, unknown ones and parameters vanish; in enriched
// text "<<" is "<", a lone line break a space and n line breaks n-1; in
// richtext <nl> is a line break, <lt> a "<" and every line break a space.
// The text is UTF-8 already: the filter reads its commands byte by byte,
// which only an ASCII-compatible encoding keeps apart from the letters; the
// HTML is valid UTF-8 as well.
std::string enrichedTextAsHTML(std::string_view text, bool isRichtext);

}  // namespace mailkit
