#pragma once

// MIME entities that GMime reads from header fields given apart from their
// bodies, each body read where it stands in a memory stream. GMime's
// concatenation of streams could join the two, but hands each part read
// from it a concatenation of its own as content, which is read only through
// a copy; here a part whose content lies in the body is handed a stretch of
// the memory stream, as GMime hands it for a memory stream, so that the
// messages inside it are read in place in turn.
//
// GMime builds the whole tree of a multipart as it reads it, some 1.5 to
// 2 KB a part and some 500 bytes a header field of a part, and nothing
// bounds either: 64 MB of tiny parts, or of one part's header fields, would
// take more memory than a program has, and GLib ends the program when one of
// its allocations fails. So the entities read hold a bounded number of parts
// and of header fields of parts between them: a body is handed to GMime only
// up to where its parts, or their header fields, would outnumber those left.

#include <cstddef>
#include <string_view>

#include "GMime.hpp"

namespace mailkit::gmime {

// GMime's reading of an entity.
struct Entity {
  Object<GMimeObject> object;  // null when GMime reads nothing
  bool isCutShort = false;     // the parts at the end of its body are left out: the parts ran out
};

// What the entities read of one message may still hold between them, the
// messages inside it and the parts read again included: shared by the
// readers of its entities and counted down as they are read.
struct PartsLeft {
  std::size_t parts;         // inside multiparts
  std::size_t headerFields;  // of those parts
};

// One GMime parser reads the entities in turn: making a parser costs more
// than reading a small entity does.
class EntityReader {
 public:
  explicit EntityReader(PartsLeft& left);

  // GMime's reading of the header fields (each on its line, then the blank
  // line) followed by the body: bytes of the memory stream, or bytes it
  // copies. A multipart's body is cut short before the line that would begin
  // a part past those left, or a part whose header block would hold header
  // fields past those left.
  Entity read(std::string_view headerFields, GMimeStream* memory, std::string_view body);
  Entity read(std::string_view headerFields, std::string_view body);

  // Whether every part a body may hold, and their header fields, fit in
  // what is left, whatever boundaries it is read with: read, it is read
  // whole.
  bool fitsWhole(std::string_view body) const;

 private:
  // GMime's reading of the stream, the parser let go of it afterwards.
  Object<GMimeObject> parsed(GMimeStream* stream);
  // Whether GMime builds parts out of a body under these header fields: a
  // multipart's, not a leaf's.
  bool holdsParts(std::string_view headerFields);

  // What the parser is given once an entity is read, so that it holds none
  // of the streams that the entities are read from: those are freed with
  // the entities, in the order their readers choose.
  Object<GMimeStream> nothing_;
  Object<GMimeParser> parser_;
  PartsLeft& left_;
};

}  // namespace mailkit::gmime
