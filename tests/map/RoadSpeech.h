#pragma once

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "map/LMNaviGuidance.h"
#include "platform/DriveManager.h"
#include "platform/SpeechSynthesizer.h"
#include "support/Wait.h"

namespace roadspeech {

inline const QString kArrival = QStringLiteral("您已到达目的地附近，本次导航结束");

// The real synthesizer, noting every text it is given.
class RecordingSynthesizer : public platform::SpeechSynthesizer
{
public:
    void startSpeaking(const QString& text) override
    {
        texts->append(text);
        SpeechSynthesizer::startSpeaking(text);
    }
    std::shared_ptr<QStringList> texts;
};

// The real speech engine writing its sound into a temporary folder, every text noted in spoken.
struct RoadSpeech
{
    void install()
    {
        qputenv("CHENGLAN_SPEECH_WAV_DIR", wavDir.path().toUtf8());
        platform::SpeechSynthesizer::reset();
        platform::SpeechSynthesizer::setFactory([texts = spoken] {
            auto made = std::shared_ptr<RecordingSynthesizer>(new RecordingSynthesizer);
            made->texts = texts;
            return made;
        });
    }
    void uninstall()
    {
        platform::SpeechSynthesizer::setFactory({});
        platform::SpeechSynthesizer::reset();
        qunsetenv("CHENGLAN_SPEECH_WAV_DIR");
    }
    QStringList wavFiles() const
    {
        return QDir(wavDir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    }
    // Moves the simulated car on faster than it drives, a little at a time so that each prompt is
    // made, until the arrival is said; whileDriving runs once the second prompt has been heard.
    bool driveToArrival(LMNaviGuidance* guidance, const std::function<void()>& whileDriving)
    {
        bool done = false;
        return testsupport::waitUntil(
            [&] {
                if (!done && spoken->size() >= 2) {
                    whileDriving();
                    done = true;
                }
                if (guidance->driveManager())
                    guidance->driveManager()->advanceSimulation(2);
                testsupport::spin(100);
                return spoken->contains(kArrival);
            },
            90000);
    }

    QTemporaryDir wavDir;
    std::shared_ptr<QStringList> spoken = std::make_shared<QStringList>();
};

} // namespace roadspeech
