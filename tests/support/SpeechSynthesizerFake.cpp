/*
 * Records each text and ends it only through completeQueued, which posts complete() on the event
 * loop once per text. A newer text or a stop ends the open one with 1, and finishSpeaking or
 * auto-complete ends it with 0. Installed points the shared factory at fakes while it lives.
 */
#include "support/SpeechSynthesizerFake.h"

using namespace platform;

namespace testsupport {

void SpeechSynthesizerFake::startSpeaking(const QString& text)
{
    completeQueued(1); // a newer text cuts short the one being spoken, as the real engine does
    m_spoken.append(text);
    ++m_speaking;
    m_open = true;
    if (m_autoComplete)
        completeQueued(0);
}

void SpeechSynthesizerFake::stopSpeaking()
{
    ++m_stops;
    completeQueued(1);
}

void SpeechSynthesizerFake::finishSpeaking()
{
    completeQueued(0);
}

void SpeechSynthesizerFake::completeQueued(int error)
{
    // Already closed: a second stop or finish sends no second completion.
    if (!m_open)
        return;
    m_open = false;
    QMetaObject::invokeMethod(
        this, [this, error] { complete(error); }, Qt::QueuedConnection);
}

SpeechSynthesizerFake::Installed::Installed()
{
    SpeechSynthesizer::setFactory([this] {
        auto fake = std::make_shared<SpeechSynthesizerFake>();
        made.append(fake);
        return std::shared_ptr<SpeechSynthesizer>(fake);
    });
}

SpeechSynthesizerFake::Installed::~Installed()
{
    SpeechSynthesizer::setFactory({});
}

std::shared_ptr<SpeechSynthesizerFake> SpeechSynthesizerFake::Installed::last() const
{
    return made.isEmpty() ? nullptr : made.last().lock();
}

} // namespace testsupport
