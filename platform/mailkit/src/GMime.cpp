#include "GMime.hpp"

#include <array>
#include <mutex>

// gcc says that AddressSanitizer is on with __SANITIZE_ADDRESS__, clang
// only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUORBEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBEL_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(QUORBEL_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace mailkit::gmime {

namespace {

constexpr std::array<const char*, 3> kMessageSubtypes{"rfc822", "global", "news"};

}  // namespace

void initialise() {
  static std::once_flag started;
  std::call_once(started, [] {
#if defined(QUORBEL_ADDRESS_SANITIZER)
    // GMime drops the registration of its own that each of ours replaces
    // without freeing it: a few bytes, once, not a leak to report.
    __lsan::ScopedDisabler replacedRegistrations;
#endif
    g_mime_init();
    for (const char* subtype : kMessageSubtypes) g_mime_object_register_type("message", subtype, GMIME_TYPE_PART);
  });
}

bool isMessage(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  for (const char* subtype : kMessageSubtypes)
    if (g_mime_content_type_is_type(type, "message", subtype)) return GMIME_IS_PART(object);
  return false;
}

GMimeParserOptions* parserOptions() {
  initialise();
  static GMimeParserOptions* const options = [] {
    GMimeParserOptions* strict = g_mime_parser_options_new();
    g_mime_parser_options_set_rfc2047_compliance_mode(strict, GMIME_RFC_COMPLIANCE_STRICT);
    return strict;
  }();
  return options;
}

std::string bytesOf(GMimeStream* memoryStream) {
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memoryStream));
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

std::string take(char* text) {
  std::string owned = text ? text : "";
  g_free(text);
  return owned;
}

}  // namespace mailkit::gmime
