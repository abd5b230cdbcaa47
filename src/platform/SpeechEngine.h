#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/SpeechOutput.h"

namespace platform {

// How an utterance is to be made, in the engine's own units.
struct SpeechSettings
{
    int wordsPerMinute = 175;
    int volume = 100;                     // 0..200, 100 is normal
    QByteArray voice = "cmn-latn-pinyin"; // reads hanzi as Mandarin
    int sampleRate = 0;                   // of the sound played and written; 0 = the engine's own
    QString wavDir;                       // each utterance is also written there; empty = none
};

struct SpeechResult
{
    enum Error { None = 0, Stopped = 1, EngineFailed = 2 };
    int error = None;
    qint64 samples = 0; // of the utterance, at sampleRate
    int sampleRate = 0;
    double synthesisSeconds = 0;
    QString wavFile; // written, or empty

    double seconds() const { return sampleRate > 0 ? double(samples) / sampleRate : 0; }
};

// The speech engine, owned by one thread of its own: the engine's library keeps global state and
// must never be entered from two threads. One engine serves the whole process.
class SpeechEngine
{
public:
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    static std::shared_ptr<SpeechEngine> acquire();

    // Tests hand in an output of their own; an empty factory restores the default. Applies from
    // the next utterance.
    static void setOutputFactory(SpeechOutput::Factory factory);

    using Done = std::function<void(const SpeechResult&)>; // called on the engine's thread

    // Queues an utterance after cutting short whatever is being spoken or waits. Returns its number.
    quint64 speak(const QString& text, const SpeechSettings& settings, Done done);
    // Cuts short utterance `upTo` and those before it, spoken or waiting (each still gets its Done); later
    // ones, another speaker's, are left to be heard.
    void stop(quint64 upTo);

    // Blocking, for checks and measurements: the phonemes the voice gives for a text, and the sound
    // of a text without playing it.
    QByteArray phonemes(const QString& text, const QByteArray& voice);
    SpeechResult synthesize(const QString& text, const SpeechSettings& settings, std::vector<int16_t>* sound);

    int engineSampleRate() const { return m_engineRate.load(); }

private:
    SpeechEngine();
    void post(std::function<void()> job);
    void run();
    SpeechOutput& output(); // the engine's thread
    SpeechResult render(const QString& text, const SpeechSettings& settings, quint64 id, std::vector<int16_t>* sound);
    bool cancelled(quint64 id) const { return id <= m_cancelledUpTo.load(); }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::atomic<quint64> m_lastId{0};
    std::atomic<quint64> m_cancelledUpTo{0};
    std::atomic<int> m_engineRate{0}; // 0 until started; negative when the engine failed to start
    std::unique_ptr<SpeechOutput> m_output;
    int m_outputGeneration = -1;
    std::thread m_thread;
};

} // namespace platform
