#pragma once

// The MIME entity inside opaque signed S/MIME (RFC 8551, section 3.5.2): a
// CMS SignedData that carries the signed entity itself, which every mail
// reader shows without any key. OpenSSL reads the CMS structure; nothing is
// verified, as the quote is no trust decision.

#include <optional>
#include <string>
#include <string_view>

#include "GMime.hpp"

namespace mailkit::smime {

// Whether the part may be opaque signed S/MIME: application/pkcs7-mime or
// application/x-pkcs7-mime whose smime-type is signed-data or not given, as
// older programs leave it out. Encrypted, compressed and certificate-only
// S/MIME name their own smime-type.
bool mayHoldSignedEntity(GMimeObject* part);

// Whether the part is named as S/MIME names a signed message: "smime.p7m",
// in any letter case, or not at all. A document signed on its own and
// attached under its name (contratto.pdf.p7m, as Italian e-invoices and
// certified mail carry them) is a file, whatever it holds.
bool isNamedAsSignedMessage(GMimeObject* part);

// The content of a CMS SignedData (DER or BER): the signed MIME entity.
// Nothing when the bytes are no SignedData (enveloped data among them), are
// damaged or cut short, or carry no content, as a detached signature does.
std::optional<std::string> signedEntity(std::string_view cms);

}  // namespace mailkit::smime
