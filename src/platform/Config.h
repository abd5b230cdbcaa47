#pragma once

#include <QMutex>
#include <QSize>
#include <QString>

namespace platform {

// Where the app finds its servers and keeps its files. Read once from the CHENGLAN_* environment
// variables; tests point it elsewhere with the setters.
class Config
{
public:
    static Config& shared();

    QString appServer() const;   // "http://host:port", no trailing "/"
    QString payServer() const;   // "http://host:port", no trailing "/"
    QString webHost() const;     // base of the static pages, ends with "/"
    QString placeServer() const; // "http://host:port", no trailing "/"
    QString home() const;        // the data folder
    QSize screenSize() const;    // in points
    QString bundlePath() const;  // the image bundle "tavl" (a folder of PNG files by folder and name)
    QString mapKey() const;      // the map services' key, sent with every tile, search and route request
    QString mapTiles() const;    // tile address with {z} {x} {y}; the key is appended by the map
    // The stand-in payment provider's key (CHENGLAN_PAY_PROVIDER_KEY): the payment sheets prove their
    // notices to the merchant's payment server with it. Empty: notices carry no proof (and credit nothing).
    QString payProviderKey() const;
    // Whether the phone's on-screen keyboard is played (CHENGLAN_SOFT_KEYBOARD=1): it is announced to
    // the screens and its area drawn. Off, the desktop keyboard types and nothing moves for it.
    bool softKeyboard() const;
    // Why CHENGLAN_SCREEN cannot be used, with the sizes that can; empty when it can (or is unset).
    QString screenProblem() const;

    QString documentsPath() const; // home + "/Documents", made on demand
    QString temporaryPath() const; // home + "/tmp/", made on demand, with its trailing "/"

    // Read from the environment on each call.
    double driveSpeed() const;    // CHENGLAN_DRIVE_SPEED, km/h of the simulated car (40 when unset or not positive)
    QString speechWavDir() const; // CHENGLAN_SPEECH_WAV_DIR: each utterance is also written there as WAV; "" = none

    void setAppServer(const QString& value);
    void setPayServer(const QString& value);
    void setWebHost(const QString& value);
    void setPlaceServer(const QString& value);
    void setHome(const QString& value);
    void setScreenSize(const QSize& value);
    void setBundlePath(const QString& value);
    void setMapKey(const QString& value);
    void setMapTiles(const QString& value); // empty: the place server's tiles
    void setPayProviderKey(const QString& value);

    static QString defaultMapKey(); // the demo key
    void setSoftKeyboard(bool value);

    // Makes the data folder private to the user: the folder and every folder in it 0700, every file 0600,
    // and whatever the process creates from now on the same (its file mode mask). False when the folder
    // cannot be made or a mode cannot be set.
    bool makeHomePrivate() const;

    // Reads the environment again (tests that change it).
    void reload();

    static QString defaultServer(); // the devserver on loopback

private:
    Config();
    mutable QMutex m_mutex;
    QString m_appServer;
    QString m_payServer;
    QString m_webHost;
    QString m_placeServer;
    QString m_home;
    QSize m_screenSize;
    QString m_bundlePath;
    QString m_mapKey;
    QString m_mapTiles; // empty: derived from the place server
    QString m_payProviderKey;
    bool m_softKeyboard = false;
    QString m_screenProblem;
};

} // namespace platform
