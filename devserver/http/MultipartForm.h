#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A multipart/form-data body, read by the server itself: the app ends its upload right after the closing
// boundary, with no line end, which cpp-httplib's own reader refuses.
class MultipartForm
{
public:
    struct Part
    {
        QString name;
        QString filename;
        bool hasFilename = false;
        QByteArray content;
    };

    // None when the content type names no boundary or the body is not a complete form.
    static std::optional<QList<Part>> parse(const QByteArray& contentType, const QByteArray& body);
};
