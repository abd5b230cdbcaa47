#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Where synthesized speech goes. play() runs on the speech thread, returns when the sound has been
// heard in full (true) or when `cancelled` turns true (false, the rest dropped at once).
class SpeechOutput
{
public:
    virtual ~SpeechOutput() = default;
    virtual bool play(const std::vector<int16_t>& samples, int sampleRate, const std::function<bool()>& cancelled) = 0;

    using Factory = std::function<std::unique_ptr<SpeechOutput>()>;

    // The system's sound server when one answers (CHENGLAN_SPEECH_OUTPUT=none turns it off), else
    // silence that lasts as long as the sound would.
    static std::unique_ptr<SpeechOutput> makeDefault();
    static std::unique_ptr<SpeechOutput> makeSilent();
};

} // namespace platform
