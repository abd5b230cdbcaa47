/*
 * Provides the two places speech can go: a silent output that only waits out the sound's length,
 * and one that streams samples to the system sound server through its simple playback library,
 * loaded at run time. Both check the cancel test every slice of about 10 ms and return false once
 * it fires. makeDefault() tries the server only when the environment points at one and the library
 * loads and accepts a probe stream; otherwise it returns the silent output.
 */
#include "platform/SpeechOutput.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

namespace {

constexpr int kSliceMs = 10; // how soon a stop is heard

// Waits as long as the sound would play.
class SilentOutput : public SpeechOutput
{
public:
    bool play(const std::vector<int16_t>& samples, int sampleRate, const std::function<bool()>& cancelled) override
    {
        // The wait is samples × 1,000,000 / rate microseconds: 22050 samples at 22050 Hz wait one
        // second, checking about a hundred times. max(..., 1) avoids dividing by zero.
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::microseconds(qint64(samples.size()) * 1000000 / std::max(sampleRate, 1));
        while (std::chrono::steady_clock::now() < end) {
            if (cancelled())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
        }
        // A stop arriving during the last sleep still makes the result false.
        return !cancelled();
    }
};

// The sound server's simple playback interface, loaded at run time: the app builds and runs where
// it is absent. Only the few calls below are used, with their documented C signatures.
struct SoundServerSpec
{
    // These fields, in this order, are handed to the library as its sample specification, so their
    // layout must match it.
    int format = 3; // signed 16-bit little endian
    uint32_t rate = 0;
    uint8_t channels = 1;
};

using NewFn = void* (*)(const char*, const char*, int, const char*, const char*, const SoundServerSpec*, const void*,
                        const void*, int*);
using WriteFn = int (*)(void*, const void*, size_t, int*);
using FlushFn = int (*)(void*, int*);
using FreeFn = void (*)(void*);

class SoundServerOutput : public SpeechOutput
{
public:
    static std::unique_ptr<SoundServerOutput> open()
    {
        auto output = std::make_unique<SoundServerOutput>();
        // Version 0 makes QLibrary look for the file with major version 0 rather than the
        // unversioned name.
        output->m_library.setFileNameAndVersion(QStringLiteral("pulse-simple"), 0);
        if (!output->m_library.load())
            return nullptr;
        output->m_new = reinterpret_cast<NewFn>(output->m_library.resolve("pa_simple_new"));
        output->m_write = reinterpret_cast<WriteFn>(output->m_library.resolve("pa_simple_write"));
        output->m_drain = reinterpret_cast<FlushFn>(output->m_library.resolve("pa_simple_drain"));
        output->m_flush = reinterpret_cast<FlushFn>(output->m_library.resolve("pa_simple_flush"));
        output->m_free = reinterpret_cast<FreeFn>(output->m_library.resolve("pa_simple_free"));
        // Any missing symbol makes the whole output unusable, and makeDefault() falls back to
        // silence.
        if (!output->m_new || !output->m_write || !output->m_drain || !output->m_flush || !output->m_free)
            return nullptr;
        // Probe once, so that a machine without a server falls back to silence from the start.
        SoundServerSpec spec;
        spec.rate = 22050;
        int error = 0;
        void* stream =
            output->m_new(nullptr, "chenglan-parking", 1, nullptr, "speech", &spec, nullptr, nullptr, &error);
        if (!stream)
            return nullptr;
        output->m_free(stream);
        return output;
    }

    bool play(const std::vector<int16_t>& samples, int sampleRate, const std::function<bool()>& cancelled) override
    {
        SoundServerSpec spec;
        spec.rate = uint32_t(sampleRate);
        int error = 0;
        // A stream is opened per utterance at its own rate; if none opens, the silent output keeps
        // the timing so the caller still waits the length of the sound.
        void* stream = m_new(nullptr, "chenglan-parking", 1, nullptr, "speech", &spec, nullptr, nullptr, &error);
        if (!stream)
            return m_silent.play(samples, sampleRate, cancelled);
        // Example: 22050 Hz gives 220 samples per write; a rate below 100 would give 0, raised to
        // 1.
        const size_t slice = size_t(std::max(sampleRate * kSliceMs / 1000, 1));
        bool whole = true;
        for (size_t at = 0; at < samples.size(); at += slice) {
            if (cancelled()) {
                whole = false;
                break;
            }
            const size_t count = std::min(slice, samples.size() - at);
            // A failed write ends the loop with whole still true, so what was written is drained.
            if (m_write(stream, samples.data() + at, count * sizeof(int16_t), &error) < 0)
                break;
        }
        // Drain waits for everything written to be played; flush drops what is still queued, so a
        // stop is heard at once.
        if (whole)
            m_drain(stream, &error);
        else
            m_flush(stream, &error);
        m_free(stream);
        // A stop arriving during the drain also makes the result false.
        return whole && !cancelled();
    }

private:
    QLibrary m_library;
    NewFn m_new = nullptr;
    WriteFn m_write = nullptr;
    FlushFn m_drain = nullptr;
    FlushFn m_flush = nullptr;
    FreeFn m_free = nullptr;
    SilentOutput m_silent;
};

bool soundServerLikely()
{
    // Keeps the library unloaded when there is neither a server address nor a socket in the
    // runtime directory.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
}

} // namespace

std::unique_ptr<SpeechOutput> SpeechOutput::makeDefault()
{
    // Only the exact value none turns the server off.
    if (qEnvironmentVariable("CHENGLAN_SPEECH_OUTPUT") != QLatin1String("none") && soundServerLikely()) {
        if (auto output = SoundServerOutput::open())
            return output;
    }
    return makeSilent();
}

std::unique_ptr<SpeechOutput> SpeechOutput::makeSilent()
{
    return std::make_unique<SilentOutput>();
}

} // namespace platform
