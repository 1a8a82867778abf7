/*
 * Picks out opaque signed S/MIME parts and unwraps the entity inside them. The two GMime checks
 * decide from the content type and the file name whether a part is a candidate. signedEntity then
 * parses the CMS bytes with OpenSSL and returns the embedded content without verifying it.
 */
#include "SignedContent.hpp"

#include <climits>
#include <memory>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include "AsciiText.hpp"

namespace mailkit::smime {

namespace {

struct BIORelease {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct CMSRelease {
  void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};

}  // namespace

bool mayHoldSignedEntity(GMimeObject* part) {
  if (!GMIME_IS_PART(part)) return false;
  GMimeContentType* type = g_mime_object_get_content_type(part);
  if (!g_mime_content_type_is_type(type, "application", "pkcs7-mime") &&
      !g_mime_content_type_is_type(type, "application", "x-pkcs7-mime"))
    return false;
  const char* smimeType = g_mime_content_type_get_parameter(type, "smime-type");
  return !smimeType || ascii::equalsIgnoringCase(smimeType, "signed-data");
}

bool isNamedAsSignedMessage(GMimeObject* part) {
  const char* name = GMIME_IS_PART(part) ? g_mime_part_get_filename(GMIME_PART(part)) : nullptr;
  return !name || ascii::equalsIgnoringCase(name, "smime.p7m");
}

std::optional<std::string> signedEntity(std::string_view cms) {
  // BIO_new_mem_buf takes an int length, so larger input is refused rather than cut.
  if (cms.size() > INT_MAX) return std::nullopt;
  std::unique_ptr<BIO, BIORelease> bytes(BIO_new_mem_buf(cms.data(), static_cast<int>(cms.size())));
  // A failed BIO allocation skips parsing, and the call returns nothing below.
  std::unique_ptr<CMS_ContentInfo, CMSRelease> read(bytes ? d2i_CMS_bio(bytes.get(), nullptr) : nullptr);
  // What OpenSSL could not read stays on the thread's error queue, where the
  // next TLS connection made on it (libcurl's) would take it for its own.
  ERR_clear_error();
  // Only SignedData passes; enveloped, compressed and other CMS types return nothing.
  if (!read || OBJ_obj2nid(CMS_get0_type(read.get())) != NID_pkcs7_signed) return std::nullopt;
  ASN1_OCTET_STRING** content = CMS_get0_content(read.get());
  if (!content || !*content) return std::nullopt;
  // The bytes are copied out before the CMS structure is freed on return.
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*content)),
                     static_cast<std::size_t>(ASN1_STRING_length(*content)));
}

}  // namespace mailkit::smime
