#pragma once

#include <QString>

class LMMd5Digest
{
public:
    // The lower-case hex MD5 of the text's UTF-8 bytes.
    static QString LMMd5String(const QString& text);
};
