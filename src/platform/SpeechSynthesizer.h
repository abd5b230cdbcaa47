#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

class SpeechEngine;
class SpeechSynthesizer;

// Told when an utterance ends, on the main thread: error 0 when it was spoken in full, 1 when it was
// cut short (stopSpeaking, or a newer text), 2 when the engine could not speak it. Every
// startSpeaking() gets exactly one onCompleted, in order. Held weakly.
class SpeechSynthesizerDelegate
{
public:
    virtual ~SpeechSynthesizerDelegate() = default;
    virtual void onCompleted(SpeechSynthesizer* synthesizer, int error) = 0;
};

// Text to speech. The shared synthesizer is made on first request and lives until destroy(); a
// holder keeps its own one usable after that, and the next shared() makes a new one carrying the
// parameters set so far. Parameters by key and text:
//   "speed"       0..100, 50 normal           "volume"      0..100, 50 normal
//   "voice_name"  an engine voice; any other name (the app's "xiaoyan") is the Mandarin voice
//   "sample_rate" of the sound played and written, 8000..48000
// Other keys are kept and read back unchanged. A newer text cuts short the one being spoken.
// Synthesis runs off the main thread; the sound goes to the system's output where one exists,
// otherwise speaking still lasts as long as the sound would. CHENGLAN_SPEECH_WAV_DIR gets every
// utterance as a WAV file. Main thread only.
class SpeechSynthesizer : public QObject, public std::enable_shared_from_this<SpeechSynthesizer>
{
    Q_OBJECT
public:
    using Factory = std::function<std::shared_ptr<SpeechSynthesizer>()>;

    ~SpeechSynthesizer() override;

    // Engine start-up with the login text ("appid=...,timeout=..."): false when it is not a list of
    // key=value pairs. The values are kept (loginValue); nothing is sent anywhere.
    static bool startUp(const QString& loginText);
    static QString loginValue(const QString& key);

    // The engine's own logging: a file "speech.log" in the data folder, and the console.
    static void setLogFile(bool on);
    static void setConsoleLog(bool on);

    static std::shared_ptr<SpeechSynthesizer> shared();
    static void destroy();                   // stops the shared synthesizer and lets it go
    static void reset();                     // destroy() and forget parameters, login and logging (tests)
    static void setFactory(Factory factory); // what shared() makes; empty restores ours

    SpeechSynthesizerDelegate* delegate() const { return m_delegate; }
    void setDelegate(SpeechSynthesizerDelegate* delegate) { m_delegate = delegate; }

    // False when the value is not one the key takes (the previous value stays).
    bool setParameter(const QString& key, const QString& value);
    QString parameter(const QString& key) const;

    virtual void startSpeaking(const QString& text);
    virtual void stopSpeaking(); // this synthesizer's texts; another's newer prompt is still heard
    bool isSpeaking() const { return m_speaking > 0; }

    // The engine's phonemes for a text under the current voice (blocking; for checks).
    QByteArray phonemes(const QString& text);

protected:
    SpeechSynthesizer();
    void complete(int error); // to the delegate; called on the main thread, never from inside a call

    int m_speaking = 0; // utterances not yet completed

private:
    friend struct SharedSynthesizer;
    std::shared_ptr<SpeechEngine> engine();
    std::shared_ptr<SpeechEngine> m_engine;
    quint64 m_lastUtterance = 0; // the engine's number for this synthesizer's newest text
    SpeechSynthesizerDelegate* m_delegate = nullptr;
};

} // namespace platform
