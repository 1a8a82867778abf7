// GMime 3.2's enriched filter, as Debian 12 ships it, counts only LF as a
// line break, drops a "&" or ">" that ends the text, in richtext never
// returns when a "<" stands among the last three characters, and where a
// parameter holds a "<" it may cut a character in two. Its dos2unix filter
// mends the first two (CR LF made LF, a final line break ensured); for the
// third, richtext gets three line breaks more, white space to it; a cut
// character becomes U+FFFD.
//
// It also copies the name of every command it reads onto the stack, where
// the copies stay until the write that holds them returns: some 500,000
// "<x>" in one write, or one command of 8 MB, overflow a thread's stack.
// So the text goes in pieces that hold a few thousand commands at most, and
// a command too long for the stack at hand is read on a thread whose stack
// fits it.
#include "EnrichedText.hpp"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <new>

#include "GMime.hpp"
#include "foundation/Text.hpp"

namespace mailkit {
namespace {

// Each write of the text is this long, and then up to the next ">": no
// command is cut, nor a run of line breaks or spaces, which the filter
// counts as it reads them.
constexpr std::size_t kPieceBytes = 4 * 1024;
// How long a command may be that is read on the caller's stack: with the
// commands of a piece (16 bytes each, at most 4096 / 3 of them) some 40 KB,
// which a thread with a small stack (128 KB) has to spare.
constexpr std::size_t kLongestCommandOnTheCaller = 16 * 1024;
constexpr std::size_t kStackBesideTheCommand = 1024 * 1024;

// The longest stretch from a "<" to the next ">" (or to the end): no
// command the filter reads is longer.
std::size_t longestCommand(std::string_view text) {
  std::size_t longest = 0;
  std::size_t opened = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && opened == std::string_view::npos) {
      opened = i;
    } else if (text[i] == '>' && opened != std::string_view::npos) {
      longest = std::max(longest, i - opened);
      opened = std::string_view::npos;
    }
  }
  return opened == std::string_view::npos ? longest : std::max(longest, text.size() - opened);
}

std::string filtered(std::string_view input, bool isRichtext) {
  gmime::Object<GMimeStream> html(g_mime_stream_mem_new());
  gmime::Object<GMimeStream> filtered(g_mime_stream_filter_new(html.get()));
  gmime::Object<GMimeFilter> lineEnds(g_mime_filter_dos2unix_new(TRUE));
  gmime::Object<GMimeFilter> enriched(g_mime_filter_enriched_new(isRichtext ? GMIME_FILTER_ENRICHED_IS_RICHTEXT : 0));
  g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), lineEnds.get());
  g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), enriched.get());
  for (std::size_t start = 0; start < input.size();) {
    const std::size_t closing = input.find('>', std::min(start + kPieceBytes, input.size()) - 1);
    const std::size_t end = closing == std::string_view::npos ? input.size() : closing + 1;
    g_mime_stream_write(filtered.get(), input.data() + start, end - start);
    start = end;
  }
  // The filter sees the text end only here, once.
  g_mime_stream_flush(filtered.get());
  return gmime::bytesOf(html.get());
}

struct FilterRun {
  std::string_view input;
  bool isRichtext;
  std::string html;
  // What the filter threw, thrown again on the caller's thread: out of
  // the thread's own function it would end the program.
  std::exception_ptr failure;
};

void* filterOnThisThread(void* run) {
  auto& r = *static_cast<FilterRun*>(run);
  try {
    r.html = filtered(r.input, r.isRichtext);
  } catch (...) {
    r.failure = std::current_exception();
  }
  return nullptr;
}

// The filter's work on a thread of its own, with a stack that holds
// `commandBytes` besides everything else.
std::string filteredOnALargeStack(std::string_view input, bool isRichtext, std::size_t commandBytes) {
  FilterRun run{input, isRichtext, {}, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackBesideTheCommand + commandBytes);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, filterOnThisThread, &run);
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::bad_alloc();  // no memory for the stack
  pthread_join(thread, nullptr);
  if (run.failure) std::rethrow_exception(run.failure);
  return std::move(run.html);
}

}  // namespace

std::string enrichedTextAsHTML(std::string_view text, bool isRichtext) {
  gmime::initialise();
  const std::string input = isRichtext ? std::string(text) + "\n\n\n" : std::string(text);
  const std::size_t commandBytes = longestCommand(input);
  std::string html = commandBytes <= kLongestCommandOnTheCaller
                         ? filtered(input, isRichtext)
                         : filteredOnALargeStack(input, isRichtext, commandBytes);
  return platform::text::repairUTF8(html);
}

}  // namespace mailkit
