#pragma once

#include <QStringList>

#include "platform/SpeechSynthesizer.h"

namespace testsupport {

using platform::SpeechSynthesizer;

// A synthesizer that makes no sound: it records what it is asked to say and completes each text
// when the test says so (or at once with autoComplete), queued as the real one does.
// `SpeechSynthesizerFake::Installed` makes SpeechSynthesizer::shared() hand out fakes while it lives.
class SpeechSynthesizerFake : public SpeechSynthesizer
{
    Q_OBJECT
public:
    SpeechSynthesizerFake() = default;

    void startSpeaking(const QString& text) override;
    void stopSpeaking() override;

    QStringList spoken() const { return m_spoken; } // every text handed over, in order
    int stopCount() const { return m_stops; }
    void finishSpeaking(); // the oldest text still speaking completes in full
    void setAutoComplete(bool on) { m_autoComplete = on; }

    class Installed
    {
    public:
        Installed();
        ~Installed();
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        std::shared_ptr<SpeechSynthesizerFake> last() const; // the newest fake made
        QList<std::weak_ptr<SpeechSynthesizerFake>> made;
    };

private:
    void completeQueued(int error);
    QStringList m_spoken;
    int m_stops = 0;
    bool m_open = false; // the newest text has not been completed
    bool m_autoComplete = false;
};

} // namespace testsupport
