// Arbitrary server bytes through the two readers of answers: the result envelope of the request
// client and the file server's upload reply.
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "services/LMHttp.h"
#include "services/LMServerDataRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const LMServerDataRequest::Envelope envelope = LMServerDataRequest::readEnvelope(true, body);
    // Success always carries code 0; every outcome has a text for the user.
    if (envelope.completed && envelope.result.code != 0)
        std::abort();
    if (envelope.result.explain.isNull())
        std::abort();

    const LMResult upload = LMHttp::resultWithReply(true, body);
    // Only "00" is success, whatever else the bytes hold.
    if (upload.code == 0 && !body.contains("00"))
        std::abort();
    return 0;
}
