#pragma once
// The body of an HTTP response as the server encoded it (Content-Encoding), decoded here
// rather than by the transport, so that a stream that breaks off or does not end
// properly is seen, and the size limit counts the decoded bytes.
#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace lumenra::collect {

// The body for a Content-Encoding value: "" and "identity" as it is; "gzip" and "x-gzip"
// (one member or several in a row); "deflate" as a zlib stream, or raw deflate as some
// servers send it. Fails (BadFormat) for a broken or unfinished stream, bytes after its
// end or another encoding, and (OutOfRange) when the decoded body would pass maxBytes.
[[nodiscard]] Result<QByteArray> DecodeContent(QByteArrayView body, QByteArrayView encoding, qint64 maxBytes);

// The encodings DecodeContent undoes, as a request announces them.
inline constexpr auto kAcceptedEncodings = "gzip, deflate";

}  // namespace lumenra::collect
