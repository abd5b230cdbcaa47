#pragma once

#include "support/DevServerProcess.h"
#include "support/NoisePicture.h"

#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>

// A devserver started for each test, with a plain HTTP client and the calls the tests make.
class DevServerTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // An application-server method: GET with the parameters in the query, POST with a JSON body.
    QJsonObject get(const std::string& method, const httplib::Params& params, const httplib::Headers& headers = {});
    QJsonObject post(const std::string& method, const QJsonObject& body, const httplib::Headers& headers = {});

    // Logs in with a password and returns the token ("sid"), empty on failure.
    QString login(const QString& phone, const QString& password);
    // Registers a new user with the SMS code the server prints, then logs him in: his token.
    QString registerUser(const QString& phone, const QString& password);
    // The X-Token header as the app builds it, by default stamped with the server's time now.
    httplib::Headers xToken(const QString& account, const QString& token, const QString& timestamp = QString()) const;
    // Restarts the server on the same data folder with its clock the given seconds further on.
    void advanceClock(qint64 seconds);
    void connectClient();

    static QJsonObject parse(const httplib::Result& result);

    testsupport::DevServerProcess server;
    std::unique_ptr<httplib::Client> client;
};

// Expectations on an answer's envelope; each prints the answer when it fails.
::testing::AssertionResult isSuccess(const QJsonObject& answer);
::testing::AssertionResult isRefused(const QJsonObject& answer); // another resultCode with a message
::testing::AssertionResult isTokenFailure(const QJsonObject& answer);

// A PNG of noise, `side` pixels square (800 gives one near the largest image the file server keeps).
using testsupport::noisePng;

#define EXPECT_SUCCESS(answer) EXPECT_TRUE(isSuccess(answer))
#define EXPECT_REFUSED(answer) EXPECT_TRUE(isRefused(answer))
#define EXPECT_TOKEN_FAILURE(answer) EXPECT_TRUE(isTokenFailure(answer))
