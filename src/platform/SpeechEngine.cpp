/*
 * Runs the speech library on one detached thread that takes queued jobs in order, so the library's
 * global state is entered from that thread alone. speak() numbers each utterance and queues a job
 * that renders the text and plays it through a SpeechOutput. Cancellation is a single rising mark:
 * any utterance numbered at or below it reports Stopped. render() sets voice and parameters, lets
 * the library's callback collect samples, resamples them and may write a WAV file. The blocking
 * calls post a job and wait on a promise for its answer.
 */
#include "platform/SpeechEngine.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QtEndian>

#include "platform/EspeakLibrary.h"
#include "platform/WholeFile.h"

#include <cmath>
#include <future>
#include <limits>

namespace platform {

namespace {

// Process-wide and guarded by outputMutex(); each change bumps outputGeneration() so that output()
// knows its cached output is stale.
SpeechOutput::Factory& outputFactory()
{
    static SpeechOutput::Factory factory;
    return factory;
}

std::mutex& outputMutex()
{
    static std::mutex mutex;
    return mutex;
}

int& outputGeneration()
{
    static int generation = 0;
    return generation;
}

// What the synthesis callback fills; the engine's thread only.
struct Rendering
{
    std::vector<int16_t>* sound = nullptr;
    std::function<bool()> cancelled;
};
// Points at a Rendering only while synth() runs inside render(); the callback is given no engine
// pointer here, so it reaches the buffer and the cancel test through this.
Rendering* g_rendering = nullptr;

int collect(short* wav, int count, espeak_EVENT*)
{
    // No rendering in progress: the samples are dropped and synthesis goes on.
    if (!g_rendering)
        return 0;
    if (g_rendering->cancelled())
        return 1; // abandons the rest of the text
    if (wav && count > 0)
        g_rendering->sound->insert(g_rendering->sound->end(), wav, wav + count);
    return 0;
}

std::vector<int16_t> resampled(const std::vector<int16_t>& in, int from, int to)
{
    // Same rate, empty input or a rate of zero or below returns the input unchanged.
    if (from == to || in.empty() || from <= 0 || to <= 0)
        return in;
    const size_t count = size_t(double(in.size()) * to / from);
    std::vector<int16_t> out(count);
    const double step = double(from) / to;
    // Linear interpolation between the two nearest input samples. Example: 4 samples from 22050 to
    // 44100 give 8 outputs at step 0.5; output 1 lies halfway between inputs 0 and 1, and output
    // 7, at 3.5, clamps its right neighbour to input 3.
    for (size_t i = 0; i < count; ++i) {
        const double at = i * step;
        const size_t left = std::min(size_t(at), in.size() - 1);
        const size_t right = std::min(left + 1, in.size() - 1);
        const double part = at - double(left);
        out[i] = int16_t(std::lround(in[left] * (1 - part) + in[right] * part));
    }
    return out;
}

// A mono 16-bit PCM WAV file, written whole or not at all.
QString writeWav(const QString& dir, const std::vector<int16_t>& sound, int rate)
{
    // Counts across calls, so two files made in the same millisecond still get distinct names.
    static std::atomic<int> counter{0};
    if (!QDir().mkpath(dir))
        return {};
    const QString path = QStringLiteral("%1/speech-%2-%3.wav")
                             .arg(dir, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                             .arg(++counter);
    const quint32 dataBytes = quint32(sound.size() * sizeof(int16_t));
    QByteArray header;
    auto u32 = [&header](quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        header.append(bytes, 4);
    };
    auto u16 = [&header](quint16 v) {
        char bytes[2];
        qToLittleEndian(v, bytes);
        header.append(bytes, 2);
    };
    header.append("RIFF");
    // The RIFF size counts everything after its own 8 bytes, hence 36 header bytes plus the data.
    // Example: one second at 22050 Hz is 44100 data bytes, a RIFF size of 44136 and a byte rate of
    // 44100.
    u32(36 + dataBytes);
    header.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(rate));
    u32(quint32(rate) * 2);
    u16(2);
    u16(16);
    header.append("data");
    u32(dataBytes);
    QByteArray data(reinterpret_cast<const char*>(sound.data()), qsizetype(dataBytes));
    // WAV samples are little endian, so on a big-endian host each sample's two bytes are swapped.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (qsizetype i = 0; i + 1 < data.size(); i += 2)
            std::swap(data[i], data[i + 1]);
    }
    // A non-empty result from WholeFile::write is taken as failure and yields no path.
    if (!WholeFile::write(path, header + data).isEmpty())
        return {};
    return path;
}

} // namespace

std::shared_ptr<SpeechEngine> SpeechEngine::acquire()
{
    // One engine for the life of the process: the library cannot be shut down and started again
    // reliably (its shut-down can wait forever for its own helper thread), so it is never shut down.
    static const std::shared_ptr<SpeechEngine> engine(new SpeechEngine, [](SpeechEngine*) {});
    // Every caller gets the same pointer; the empty deleter keeps the engine, and with it the
    // detached thread's this, alive to the end of the process.
    return engine;
}

void SpeechEngine::setOutputFactory(SpeechOutput::Factory factory)
{
    std::lock_guard lock(outputMutex());
    outputFactory() = std::move(factory);
    // The engine's cached output is replaced at its next output() call, so an utterance being
    // played finishes on the old one.
    ++outputGeneration();
}

SpeechEngine::SpeechEngine()
{
    m_thread = std::thread([this] { run(); });
    m_thread.detach();
}

SpeechOutput& SpeechEngine::output()
{
    std::lock_guard lock(outputMutex());
    // The lock also guards this cached output, read here on the engine's thread while
    // setOutputFactory may run on another.
    if (!m_output || m_outputGeneration != outputGeneration()) {
        m_output = outputFactory() ? outputFactory()() : SpeechOutput::makeDefault();
        m_outputGeneration = outputGeneration();
    }
    return *m_output;
}

void SpeechEngine::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void SpeechEngine::run()
{
    const EspeakLibrary* espeak = EspeakLibrary::open();
    // Initialized on the engine's thread before any job runs, so jobs see m_engineRate positive or
    // negative, not 0. A failed start leaves -1, yet the loop still runs jobs, so each Done and
    // promise gets an answer.
    const int rate = espeak ? espeak->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) : -1;
    m_engineRate = rate > 0 ? rate : -1;
    if (rate > 0)
        espeak->setSynthCallback(collect);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            // The lock is dropped before job() runs, so a job may post further jobs.
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

SpeechResult SpeechEngine::render(const QString& text, const SpeechSettings& settings, quint64 id,
                                  std::vector<int16_t>* sound)
{
    SpeechResult result;
    const int engineRate = m_engineRate.load();
    // With no rate asked for, the engine's own rate is used; max(..., 1) keeps a failed engine
    // from reporting a rate of 0 or below.
    result.sampleRate = settings.sampleRate > 0 ? settings.sampleRate : std::max(engineRate, 1);
    if (engineRate <= 0) {
        result.error = SpeechResult::EngineFailed;
        return result;
    }
    const EspeakLibrary& espeak = *EspeakLibrary::open(); // a rate means the engine started
    QElapsedTimer timer;
    timer.start();
    // A voice the library refuses falls back to the default voice of SpeechSettings.
    if (espeak.setVoiceByName(settings.voice.constData()) != EE_OK)
        espeak.setVoiceByName(SpeechSettings().voice.constData());
    espeak.setParameter(espeakRATE, settings.wordsPerMinute, 0);
    espeak.setParameter(espeakVOLUME, settings.volume, 0);
    std::vector<int16_t> raw;
    Rendering rendering{&raw, [this, id] { return cancelled(id); }};
    g_rendering = &rendering;
    const QByteArray utf8 = text.toUtf8();
    // The length includes the terminating NUL. In synchronous mode the callback runs within this
    // call, so the buffer is complete when it returns.
    const espeak_ERROR status = espeak.synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    g_rendering = nullptr;
    *sound = resampled(raw, engineRate, result.sampleRate);
    result.samples = qint64(sound->size());
    result.synthesisSeconds = timer.nsecsElapsed() / 1e9;
    // Cancellation is checked first, so a stopped utterance reports Stopped even when synth also
    // failed; a WAV file is written only for a successful rendering.
    if (cancelled(id))
        result.error = SpeechResult::Stopped;
    else if (status != EE_OK)
        result.error = SpeechResult::EngineFailed;
    else if (!settings.wavDir.isEmpty())
        result.wavFile = writeWav(settings.wavDir, *sound, result.sampleRate);
    return result;
}

quint64 SpeechEngine::speak(const QString& text, const SpeechSettings& settings, Done done)
{
    const quint64 id = ++m_lastId;
    // Example: with utterances 1 and 2 queued, speak() takes 3 and calls stop(2); jobs 1 and 2
    // report Stopped, and 3 is heard unless stopped later.
    stop(id - 1); // a new utterance cuts short the one before
    post([this, text, settings, done = std::move(done), id] {
        std::vector<int16_t> sound;
        SpeechResult result;
        // A job cut short before its turn skips synthesis but still calls done.
        if (cancelled(id)) {
            result.error = SpeechResult::Stopped;
        } else {
            result = render(text, settings, id, &sound);
            if (result.error == SpeechResult::None &&
                !output().play(sound, result.sampleRate, [this, id] { return cancelled(id); }))
                result.error = SpeechResult::Stopped;
        }
        done(result);
    });
    return id;
}

void SpeechEngine::stop(quint64 upTo)
{
    // Never lowers the mark: what is cut short stays so.
    quint64 mark = m_cancelledUpTo.load();
    // On failure compare_exchange_weak reloads mark, so the loop ends once the mark is at or above
    // upTo, whoever raised it.
    while (mark < upTo && !m_cancelledUpTo.compare_exchange_weak(mark, upTo)) {
    }
}

QByteArray SpeechEngine::phonemes(const QString& text, const QByteArray& voice)
{
    // The promise lives on the caller's stack and can be captured by reference because the caller
    // waits below. Called on the engine's thread, such as inside a Done, it would wait for a job
    // that thread cannot reach.
    std::promise<QByteArray> answer;
    post([this, &answer, text, voice] {
        QByteArray out;
        const EspeakLibrary* espeak = m_engineRate.load() > 0 ? EspeakLibrary::open() : nullptr;
        if (espeak && espeak->setVoiceByName(voice.constData()) == EE_OK) {
            const QByteArray utf8 = text.toUtf8();
            const void* at = utf8.constData();
            while (at && *static_cast<const char*>(at)) {
                // textToPhonemes advances at through the text and sets it to null at the end;
                // parts are joined with spaces and the trailing one trimmed.
                const char* part = espeak->textToPhonemes(&at, espeakCHARS_UTF8, 0);
                if (!part)
                    break;
                out += QByteArray(part) + ' ';
            }
        }
        answer.set_value(out.trimmed());
    });
    return answer.get_future().get();
}

SpeechResult SpeechEngine::synthesize(const QString& text, const SpeechSettings& settings, std::vector<int16_t>* sound)
{
    std::promise<SpeechResult> answer;
    post([&] {
        SpeechSettings quiet = settings;
        // Cleared so that a measurement writes no WAV file.
        quiet.wavDir.clear();
        // Not a queued utterance: no stop reaches it.
        answer.set_value(render(text, quiet, std::numeric_limits<quint64>::max(), sound));
    });
    return answer.get_future().get();
}

} // namespace platform
