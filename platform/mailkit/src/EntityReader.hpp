#pragma once

// MIME entities that GMime reads from header fields given apart from their
// bodies, each body read where it stands in a memory stream. GMime's
// concatenation of streams could join the two, but hands each part read
// from it a concatenation of its own as content, which is read only through
// a copy; here a part whose content lies in the body is handed a stretch of
// the memory stream, as GMime hands it for a memory stream, so that the
// messages inside it are read in place in turn.

#include <string_view>

#include "GMime.hpp"

namespace mailkit::gmime {

// One GMime parser reads the entities in turn: making a parser costs more
// than reading a small entity does.
class EntityReader {
 public:
  EntityReader();

  // GMime's reading of the header fields (each on its line, then the blank
  // line) followed by the body: bytes of the memory stream, or bytes it
  // copies. Null when GMime reads nothing.
  Object<GMimeObject> read(std::string_view headerFields, GMimeStream* memory, std::string_view body);
  Object<GMimeObject> read(std::string_view headerFields, std::string_view body);

 private:
  // What the parser is given once an entity is read, so that it holds none
  // of the streams that the entities are read from: those are freed with
  // the entities, in the order their readers choose.
  Object<GMimeStream> nothing_;
  Object<GMimeParser> parser_;
};

}  // namespace mailkit::gmime
