#pragma once

#include <QString>

// The server's console: whole lines on stdout, flushed at once, never interleaved between the handler
// threads. Tests and the operator read the SMS codes from here. Control characters and backslashes in a
// line are written as escapes ("\n", "\x1b", "\\"), so text from a request can never forge a line.
class Console
{
public:
    static QString escaped(const QString& text);

    static void line(const QString& text);
    static void error(const QString& text); // stderr: request log and problems
};
