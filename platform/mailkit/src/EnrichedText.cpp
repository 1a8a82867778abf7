// GMime 3.2's enriched filter, as Debian 12 ships it, counts only LF as a
// line break, drops a "&" or ">" that ends the text, in richtext never
// returns when a "<" stands among the last three characters, and where a
// parameter holds a "<" it may cut a character in two. Its dos2unix filter
// mends the first two (CR LF made LF, a final line break ensured); for the
// third, richtext gets three line breaks more, white space to it; a cut
// character becomes U+FFFD.
#include "EnrichedText.hpp"

#include "GMime.hpp"
#include "foundation/Text.hpp"

namespace mailkit {

std::string enrichedTextAsHTML(std::string_view text, bool isRichtext) {
  gmime::initialise();
  // Written in one piece: the filter sees the text end only once.
  const std::string input = isRichtext ? std::string(text) + "\n\n\n" : std::string(text);
  gmime::Object<GMimeStream> html(g_mime_stream_mem_new());
  gmime::Object<GMimeStream> filtered(g_mime_stream_filter_new(html.get()));
  gmime::Object<GMimeFilter> lineEnds(g_mime_filter_dos2unix_new(TRUE));
  gmime::Object<GMimeFilter> enriched(g_mime_filter_enriched_new(isRichtext ? GMIME_FILTER_ENRICHED_IS_RICHTEXT : 0));
  g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), lineEnds.get());
  g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), enriched.get());
  g_mime_stream_write(filtered.get(), input.data(), input.size());
  g_mime_stream_flush(filtered.get());
  return platform::text::repairUTF8(gmime::bytesOf(html.get()));
}

}  // namespace mailkit
