#pragma once

#include <QString>

// The server's console: whole lines on stdout, flushed at once, never interleaved between the handler
// threads. Tests and the operator read the SMS codes from here.
class Console
{
public:
    static void line(const QString& text);
    static void error(const QString& text); // stderr: request log and problems
};
