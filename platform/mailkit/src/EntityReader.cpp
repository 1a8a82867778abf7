#include "EntityReader.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "AsciiText.hpp"

namespace mailkit::gmime {

namespace {

// The header fields, then the body, a stretch of a memory stream's bytes;
// positions count from the first header byte.
struct HeadedStream {
  GMimeStream parent;
  char* header;  // owned
  gint64 headerLength;
  GMimeStream* memory;  // held: its bytes hold the body
  gint64 bodyStart;     // in the memory's bytes
};

struct HeadedStreamClass {
  GMimeStreamClass parent;
};

G_DEFINE_TYPE(HeadedStream, headed_stream, GMIME_TYPE_STREAM)

HeadedStream* headed(gpointer stream) {
  return G_TYPE_CHECK_INSTANCE_CAST(stream, headed_stream_get_type(), HeadedStream);
}

const char* memoryBytes(GMimeStream* memory) {
  return reinterpret_cast<const char*>(g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory))->data);
}

GMimeStream* newHeadedStream(std::string_view header, GMimeStream* memory, gint64 bodyStart, gint64 start, gint64 end) {
  HeadedStream* self = headed(g_object_new(headed_stream_get_type(), nullptr));
  self->header = static_cast<char*>(g_memdup2(header.data(), header.size()));
  self->headerLength = static_cast<gint64>(header.size());
  self->memory = GMIME_STREAM(g_object_ref(memory));
  self->bodyStart = bodyStart;
  g_mime_stream_construct(&self->parent, start, end);
  return &self->parent;
}

ssize_t read(GMimeStream* stream, char* buffer, size_t length) {
  HeadedStream* self = headed(stream);
  const gint64 count = std::min(static_cast<gint64>(length), std::max<gint64>(stream->bound_end - stream->position, 0));
  const gint64 fromHeader = std::clamp<gint64>(self->headerLength - stream->position, 0, count);
  if (fromHeader > 0) std::memcpy(buffer, self->header + stream->position, static_cast<size_t>(fromHeader));
  if (count > fromHeader) {
    const gint64 inBody = stream->position + fromHeader - self->headerLength;
    std::memcpy(buffer + fromHeader, memoryBytes(self->memory) + self->bodyStart + inBody,
                static_cast<size_t>(count - fromHeader));
  }
  stream->position += count;
  return static_cast<ssize_t>(count);
}

ssize_t write(GMimeStream*, const char*, size_t) { return -1; }
int flush(GMimeStream*) { return 0; }
int close(GMimeStream*) { return 0; }
gboolean eos(GMimeStream* stream) { return stream->position >= stream->bound_end; }

int reset(GMimeStream* stream) {
  stream->position = stream->bound_start;
  return 0;
}

gint64 seek(GMimeStream* stream, gint64 offset, GMimeSeekWhence whence) {
  gint64 position = offset;
  if (whence == GMIME_STREAM_SEEK_CUR) position = stream->position + offset;
  if (whence == GMIME_STREAM_SEEK_END) position = stream->bound_end + offset;
  if (position < stream->bound_start || position > stream->bound_end) return -1;
  return stream->position = position;
}

gint64 tell(GMimeStream* stream) { return stream->position; }
gint64 length(GMimeStream* stream) { return stream->bound_end - stream->bound_start; }

// A stretch of the body is a stretch of the memory stream, as GMime hands
// out for a memory stream: its content is read in place.
GMimeStream* substream(GMimeStream* stream, gint64 start, gint64 end) {
  HeadedStream* self = headed(stream);
  if (end < 0) end = stream->bound_end;
  if (start >= self->headerLength) {
    const gint64 shift = self->bodyStart - self->headerLength;
    return GMIME_STREAM_GET_CLASS(self->memory)->substream(self->memory, start + shift, end + shift);
  }
  return newHeadedStream({self->header, static_cast<size_t>(self->headerLength)}, self->memory, self->bodyStart, start,
                         end);
}

void finalize(GObject* object) {
  HeadedStream* self = headed(object);
  g_free(self->header);
  g_object_unref(self->memory);
  G_OBJECT_CLASS(headed_stream_parent_class)->finalize(object);
}

void headed_stream_class_init(HeadedStreamClass* type) {
  GMimeStreamClass* stream = GMIME_STREAM_CLASS(type);
  stream->read = read;
  stream->write = write;
  stream->flush = flush;
  stream->close = close;
  stream->eos = eos;
  stream->reset = reset;
  stream->seek = seek;
  stream->tell = tell;
  stream->length = length;
  stream->substream = substream;
  G_OBJECT_CLASS(type)->finalize = finalize;
}

void headed_stream_init(HeadedStream*) {}

// Whether the text may declare a boundary that begins with a blank, or an
// empty one: only for such a boundary is a line of "--" followed by a blank,
// or by nothing, a delimiter line. GMime reads a boundary past comments and
// folding, and decodes quoted pairs, encoded words and RFC 2231 values in
// it: a value that begins with anything but a plain character counts.
bool mayDeclareBlankBoundary(std::string_view text) {
  constexpr std::string_view kName = "boundary";
  auto isBlankOrBreak = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  auto beginsPlainly = [](std::string_view value) {
    const auto c = static_cast<unsigned char>(value.front());
    return c > ' ' && c < 0x7F && !std::string_view("\"\\(;").contains(static_cast<char>(c)) &&
           !value.starts_with("=?");
  };
  for (std::size_t at = text.find_first_of("bB"); at != std::string_view::npos; at = text.find_first_of("bB", at + 1)) {
    if (!ascii::startsWithIgnoringCase(text.substr(at), kName)) continue;
    std::size_t next = at + kName.size();
    while (next < text.size() && isBlankOrBreak(text[next])) ++next;
    if (next < text.size() && (text[next] == '*' || text[next] == '(')) return true;
    if (next >= text.size() || text[next] != '=') continue;
    for (++next; next < text.size() && isBlankOrBreak(text[next]);) ++next;
    if (next < text.size() && text[next] == '"') ++next;
    if (next >= text.size() || !beginsPlainly(text.substr(next))) return true;
  }
  return false;
}

// Whether a line (without its LF) may be a delimiter line: it begins with
// "--", and unless a boundary may begin with a blank or be empty, what
// follows is neither a blank nor the line's end.
bool mayBeDelimiter(std::string_view line, bool blankBoundaryMayBeDeclared) {
  if (!line.starts_with("--")) return false;
  const std::string_view rest = line.substr(2);
  return blankBoundaryMayBeDeclared || !(rest.empty() || rest == "\r" || rest.front() == ' ' || rest.front() == '\t');
}

// Where the line begins that may begin a part past those left, or a part
// whose header block would hold header fields past those left. GMime begins
// each part of a multipart after a delimiter line, "--" and a boundary, and
// reads its header fields up to a blank line: a body cut before its line
// number n + 1 that may be a delimiter holds n parts at most, however its
// multiparts nest and whatever their boundaries, and their header fields
// are among the lines after those n up to a blank line. The end of the body
// where it has no such line.
std::size_t endOfParts(std::string_view body, const PartsLeft& left, bool blankBoundaryMayBeDeclared) {
  std::size_t parts = 0;
  std::size_t headerFields = 0;
  std::optional<std::size_t> headerBlockOf;  // the delimiter line of the header block being read
  for (std::size_t line = 0; line < body.size();) {
    const std::size_t feed = body.find('\n', line);
    const std::string_view text = body.substr(line, feed == std::string_view::npos ? feed : feed - line);
    if (mayBeDelimiter(text, blankBoundaryMayBeDeclared)) {
      if (parts++ == left.parts) return line;
      headerBlockOf = line;
    } else if (headerBlockOf && (text.empty() || text == "\r")) {
      headerBlockOf.reset();
    } else if (headerBlockOf && headerFields++ == left.headerFields) {
      return *headerBlockOf;
    }
    if (feed == std::string_view::npos) break;
    line = feed + 1;
  }
  return body.size();
}

// Counts down what GMime built of an entity: the parts of its multiparts,
// however deep, and their header fields. GMime builds no others: the
// messages inside a message are leaves to it (see isMessage).
void countDown(PartsLeft& left, GMimeObject* entity) {
  if (!GMIME_IS_MULTIPART(entity)) return;
  std::size_t parts = 0;
  std::size_t headerFields = 0;
  GMimePartIter* iter = g_mime_part_iter_new(entity);
  for (bool more = g_mime_part_iter_is_valid(iter); more; more = g_mime_part_iter_next(iter)) {
    ++parts;
    headerFields += static_cast<std::size_t>(
        std::max(g_mime_header_list_get_count(g_mime_object_get_header_list(g_mime_part_iter_get_current(iter))), 0));
  }
  g_mime_part_iter_free(iter);
  left.parts -= std::min(left.parts, parts);
  left.headerFields -= std::min(left.headerFields, headerFields);
}

}  // namespace

EntityReader::EntityReader(PartsLeft& left)
    : nothing_((initialise(), g_mime_stream_mem_new())), parser_(g_mime_parser_new_with_stream(nothing_.get())), left_(left) {}

Entity EntityReader::read(std::string_view headerFields, GMimeStream* memory, std::string_view body) {
  Entity entity;
  const bool blankBoundary = mayDeclareBlankBoundary(headerFields) || mayDeclareBlankBoundary(body);
  const std::size_t end = endOfParts(body, left_, blankBoundary);
  if (end < body.size() && holdsParts(headerFields)) {
    body = body.substr(0, end);
    entity.isCutShort = true;
  }
  const auto length = static_cast<gint64>(headerFields.size() + body.size());
  Object<GMimeStream> stream(newHeadedStream(headerFields, memory, body.data() - memoryBytes(memory), 0, length));
  entity.object = parsed(stream.get());
  if (entity.object) countDown(left_, entity.object.get());
  return entity;
}

Entity EntityReader::read(std::string_view headerFields, std::string_view body) {
  Object<GMimeStream> memory(g_mime_stream_mem_new_with_buffer(body.data(), body.size()));
  return read(headerFields, memory.get(), {memoryBytes(memory.get()), body.size()});
}

bool EntityReader::fitsWhole(std::string_view body) const { return endOfParts(body, left_, true) == body.size(); }

Object<GMimeObject> EntityReader::parsed(GMimeStream* stream) {
  g_mime_parser_init_with_stream(parser_.get(), stream);
  Object<GMimeObject> entity(g_mime_parser_construct_part(parser_.get(), parserOptions()));
  g_mime_parser_init_with_stream(parser_.get(), nothing_.get());
  return entity;
}

bool EntityReader::holdsParts(std::string_view headerFields) {
  Object<GMimeStream> fields(g_mime_stream_mem_new_with_buffer(headerFields.data(), headerFields.size()));
  const Object<GMimeObject> entity = parsed(fields.get());
  return entity && GMIME_IS_MULTIPART(entity.get());
}

}  // namespace mailkit::gmime
