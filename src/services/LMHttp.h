#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

#include "services/LMResult.h"

// The synchronous request layer, used for the avatar upload: it blocks the calling thread until the
// answer is in or the time-out passes. Never call it on the main thread. It has a network manager of
// its own on the calling thread and shares nothing with the HTTP client of the main thread.
class LMHttp
{
public:
    static LMHttp& sharedServer();

    // Posts the image at imagePath as a multipart form (one part "file" named imageName) with the
    // given "X-Token" header; a code 0 result means the file server took it.
    LMResult uploadImageToServerWithUrl(const QString& url, const QString& imagePath, const QString& imageName,
                                        const QString& xtoken);

    static constexpr int defaultTimeoutMs = 10000;
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; } // tests shorten it

    static QByteArray boundary(); // "0xKhTmLbOuNdArY"
    // The whole request body for one image: 174 + name bytes + image bytes long.
    static QByteArray multipartBody(const QString& imageName, const QByteArray& imageBytes);
    // The image at path as PNG bytes, or JPEG when PNG gives nothing; empty when neither does.
    static QByteArray imageBytes(const QString& imagePath);
    // The verdict on the file server's answer (no answer, or the body whatever its HTTP status).
    static LMResult resultWithReply(bool answered, const QByteArray& body);

private:
    LMHttp() = default;
    std::atomic<int> m_timeoutMs{defaultTimeoutMs};
};
