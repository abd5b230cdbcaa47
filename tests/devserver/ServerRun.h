#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

// One run of the devserver on a data folder with extra arguments (and the environment given), until it serves
// (then it is stopped) or ends on its own.
struct ServerRun
{
    bool listened = false; // it started serving (and was stopped again)
    int exitCode = -1;     // when it ended on its own
    QString errors;        // its console's stderr

    static ServerRun on(const QString& dataDir, const QStringList& extra = {},
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
};

// The demo user's password login on a running server: the answer's body, empty when none came.
std::string demoLoginAnswer(int port);
