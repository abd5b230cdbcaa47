/*
 * Drives the shared speech synthesizer end to end with its sound output replaced. The fixture
 * installs an output factory whose HeardOutput records each sound's sample count and rate into a
 * Heard shared with the test, and can keep a sound playing until the engine cancels it.
 * Completions, set as delegate, records each end's error code and whether it arrived during a
 * synthesizer call or off the main thread. SetUp and TearDown reset the singleton and the factory
 * around every test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <mutex>

#include "platform/Config.h"
#include "platform/SpeechEngine.h"
#include "platform/SpeechSynthesizer.h"
#include "support/SpeechSynthesizerFake.h"
#include "support/Wait.h"

using platform::SpeechSynthesizer;
using testsupport::waitUntil;

namespace {

// What the sound card would have heard; `hold` keeps each sound playing until it is cut short.
struct Heard
{
    // play writes sounds while the test reads them, so the vector is locked and the two flags are
    // atomic.
    std::mutex mutex;
    // One entry per play call: sample count first, rate second.
    std::vector<std::pair<size_t, int>> sounds; // samples and rate of each sound begun
    // While true, play keeps a sound going until it is cancelled, which lets a test start a newer
    // prompt over one still playing.
    std::atomic<bool> hold{false};
    // Bumped only after the sound is recorded, so waiting on it proves the sound is listed and
    // playing.
    std::atomic<int> begun{0};

    size_t count()
    {
        std::lock_guard lock(mutex);
        return sounds.size();
    }
};

class HeardOutput : public platform::SpeechOutput
{
public:
    explicit HeardOutput(std::shared_ptr<Heard> heard)
        : m_heard(std::move(heard))
    {}
    // With hold false it returns at once, true unless already cancelled; with hold set it polls
    // cancelled every millisecond and returns false once cancelled.
    bool play(const std::vector<int16_t>& samples, int rate, const std::function<bool()>& cancelled) override
    {
        {
            std::lock_guard lock(m_heard->mutex);
            m_heard->sounds.emplace_back(samples.size(), rate);
        }
        ++m_heard->begun;
        while (m_heard->hold && !cancelled())
            QThread::msleep(1);
        return !cancelled();
    }

private:
    std::shared_ptr<Heard> m_heard;
};

struct Completions : platform::SpeechSynthesizerDelegate
{
    std::vector<int> errors;
    bool inside = false; // set while the test is inside a call to the synthesizer
    bool reentered = false;
    bool offMainThread = false;
    void onCompleted(SpeechSynthesizer*, int error) override
    {
        // Both flags stick once set, so a single reentrant or off-thread delivery among many still
        // fails the check.
        reentered = reentered || inside;
        offMainThread = offMainThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        errors.push_back(error);
    }
};

class Speech : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SpeechSynthesizer::reset();
        // The lambda captures its own copy of the shared pointer, so outputs made later keep that
        // Heard alive even when a test replaces the member.
        platform::SpeechEngine::setOutputFactory([heard = heard] { return std::make_unique<HeardOutput>(heard); });
    }
    void TearDown() override
    {
        // Cleared first, so a play still waiting on hold can finish before the reset.
        heard->hold = false;
        SpeechSynthesizer::reset();
        platform::SpeechEngine::setOutputFactory({});
        // Set by the WAV test; unsetting it keeps later tests from writing files.
        qunsetenv("CHENGLAN_SPEECH_WAV_DIR");
    }

    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

bool isMandarin(const QByteArray& phonemes)
{
    // Mandarin syllables carry tone numbers (e.g. "35", "214"); a voice that cannot read hanzi
    // spells them out in another language instead.
    return !phonemes.isEmpty() && !phonemes.contains("(en)") && phonemes.contains("214");
}

} // namespace

TEST_F(Speech, VoiceReadsHanziAsMandarinWhateverTheAppCallsIt)
{
    const struct
    {
        const char* voiceName; // nullptr: not set
        bool mandarin;
    } rows[] = {{nullptr, true}, {"xiaoyan", true}, {"cmn-latn-pinyin", true}, {"en", false}};
    // Rows share one instance without a reset, so a voice set by one row carries into the next;
    // the unset row therefore has to run first.
    for (const auto& row : rows) {
        auto synthesizer = SpeechSynthesizer::shared();
        if (row.voiceName) {
            ASSERT_TRUE(synthesizer->setParameter(QStringLiteral("voice_name"), QString::fromLatin1(row.voiceName)));
        }
        const QByteArray phonemes = synthesizer->phonemes(QStringLiteral("前方五百米左转"));
        EXPECT_EQ(isMandarin(phonemes), row.mandarin)
            << (row.voiceName ? row.voiceName : "default") << ": " << phonemes.constData();
    }
}

TEST_F(Speech, ChinesePromptIsHeardAtTheAskedRateAndWrittenAsWav)
{
    QTemporaryDir wavDir;
    // Points WAV output at the temporary directory, where exactly one file is expected below.
    qputenv("CHENGLAN_SPEECH_WAV_DIR", wavDir.path().toUtf8());
    // Turns on the log file checked at the end, under the config home.
    SpeechSynthesizer::setLogFile(true);
    auto synthesizer = SpeechSynthesizer::shared();
    ASSERT_TRUE(synthesizer->setParameter(QStringLiteral("sample_rate"), QStringLiteral("8000")));
    Completions completions;
    synthesizer->setDelegate(&completions);

    // Completions arriving while this flag is set count as reentrance, so startSpeaking must
    // report its end later, from the event loop.
    completions.inside = true;
    synthesizer->startSpeaking(QStringLiteral("前方300米左转，进入文三路"));
    EXPECT_TRUE(synthesizer->isSpeaking());
    completions.inside = false;
    ASSERT_TRUE(waitUntil([&] { return !completions.errors.empty(); }, 20000));

    EXPECT_EQ(completions.errors, std::vector<int>{0});
    EXPECT_FALSE(completions.reentered);
    EXPECT_FALSE(completions.offMainThread);
    EXPECT_FALSE(synthesizer->isSpeaking());
    ASSERT_EQ(heard->sounds.size(), 1u);
    const auto [samples, rate] = heard->sounds.front();
    EXPECT_EQ(rate, 8000);
    // At 8000 Hz, 8000 samples make one second.
    EXPECT_GT(samples, 8000u); // more than a second of speech

    const QStringList files = QDir(wavDir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile wav(wavDir.filePath(files.front()));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // A 44-byte header plus two bytes per 16-bit sample: for example, 12000 samples give 24044
    // bytes.
    ASSERT_EQ(bytes.size(), qsizetype(44 + samples * 2));
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    // In the canonical WAV header the sample rate sits at offset 24 and the data size at offset
    // 40.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 8000u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(samples * 2));
    EXPECT_TRUE(QFile::exists(platform::Config::shared().home() + QStringLiteral("/speech.log")));
}

TEST_F(Speech, SpeedParameterReachesTheEngine)
{
    auto synthesizer = SpeechSynthesizer::shared();
    Completions completions;
    synthesizer->setDelegate(&completions);
    // Slowest to fastest; each prompt is awaited before the next, so the three sounds stay in
    // order.
    for (const char* speed : {"0", "50", "100"}) {
        ASSERT_TRUE(synthesizer->setParameter(QStringLiteral("speed"), QString::fromLatin1(speed)));
        const size_t ended = completions.errors.size();
        synthesizer->startSpeaking(QStringLiteral("前方三百米左转，进入文三路"));
        // Waits for the end, which stays: "heard but not yet ended" can pass between two looks (the
        // sound played and its end delivered within one turn of the event loop).
        ASSERT_TRUE(waitUntil([&] { return completions.errors.size() > ended; }, 20000)) << "speed " << speed;
    }
    EXPECT_EQ(completions.errors, (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(heard->count(), 3u);
    // Each slower prompt must exceed 1.5 times the next one: if speed 50 gives 10000 samples,
    // speed 0 needs more than 15000.
    EXPECT_GT(heard->sounds[0].first, heard->sounds[1].first * 3 / 2); // slower speech lasts longer
    EXPECT_GT(heard->sounds[1].first, heard->sounds[2].first * 3 / 2);
}

TEST_F(Speech, StopAndNewerTextCutShortInOrder)
{
    // Sounds stay playing until cancelled, so the first is still going when the second text
    // arrives.
    heard->hold = true;
    auto synthesizer = SpeechSynthesizer::shared();
    Completions completions;
    synthesizer->setDelegate(&completions);

    synthesizer->startSpeaking(QStringLiteral("开始导航"));
    ASSERT_TRUE(waitUntil([&] { return heard->begun == 1; }, 20000));
    synthesizer->startSpeaking(QStringLiteral("前方路口右转"));
    ASSERT_TRUE(waitUntil([&] { return heard->begun == 2; }, 20000));
    synthesizer->stopSpeaking();
    ASSERT_TRUE(waitUntil([&] { return completions.errors.size() == 2; }));
    // Both prompts end with 1, the code these tests get for a cut-short prompt: the first by the
    // newer text, the second by the stop.
    EXPECT_EQ(completions.errors, (std::vector<int>{1, 1}));
    EXPECT_FALSE(synthesizer->isSpeaking());

    // The farewell handed over and stopped straight after is cut off too, and still completes once.
    synthesizer->startSpeaking(QStringLiteral("导航结束，感谢您的使用！"));
    synthesizer->stopSpeaking();
    ASSERT_TRUE(waitUntil([&] { return completions.errors.size() == 3; }));
    // Lets any late duplicate completion arrive before checking that there are still only three.
    testsupport::spin(50);
    EXPECT_EQ(completions.errors, (std::vector<int>{1, 1, 1}));
}

// Two synthesizers share the one voice: a screen still holding the one let go by destroy() stops it, or lets
// it go, while its cut-short prompt has not yet reported its end; the newer synthesizer's prompt is heard.
TEST_F(Speech, StoppingAnOlderSynthesizerLeavesANewerOnesPrompt)
{
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "older one released" : "older one stopped");
        // A fresh Heard and factory for each pass, so begun and count restart at zero.
        heard = std::make_shared<Heard>();
        platform::SpeechEngine::setOutputFactory([heard = heard] { return std::make_unique<HeardOutput>(heard); });
        heard->hold = true;
        auto older = SpeechSynthesizer::shared();
        // destroy drops the shared instance while older still holds it, so the next shared() makes
        // a second synthesizer.
        SpeechSynthesizer::destroy();
        auto newer = SpeechSynthesizer::shared();
        Completions olderEnds;
        Completions newerEnds;
        older->setDelegate(&olderEnds);
        newer->setDelegate(&newerEnds);

        older->startSpeaking(QStringLiteral("前方路口右转"));
        ASSERT_TRUE(waitUntil([&] { return heard->begun == 1; }, 20000));
        newer->startSpeaking(QStringLiteral("前方三百米左转")); // cuts the older prompt short
        // No turn of the event loop between: the older one has not heard of its end yet.
        if (released)
            older.reset();
        else
            older->stopSpeaking();

        // Waits until the newer prompt's sound has begun, or has already ended, before letting
        // held sounds finish.
        ASSERT_TRUE(waitUntil([&] { return heard->begun == 2 || !newerEnds.errors.empty(); }, 20000));
        heard->hold = false;
        ASSERT_TRUE(waitUntil([&] { return !newerEnds.errors.empty(); }, 20000));
        EXPECT_EQ(newerEnds.errors, std::vector<int>{0}) << "the newer prompt was cut short";
        // Two sounds: the older prompt cut short and the newer one played in full.
        EXPECT_EQ(heard->count(), 2u);
        // Only a stopped older synthesizer has its end checked; the released one is not examined.
        if (!released) {
            ASSERT_TRUE(waitUntil([&] { return !olderEnds.errors.empty(); }));
            EXPECT_EQ(olderEnds.errors, std::vector<int>{1});
        }
        SpeechSynthesizer::destroy();
    }
}

TEST_F(Speech, WithoutSoundOutputSpeakingStillCompletes)
{
    // A silent output plays nothing, yet the prompt must still end with 0.
    platform::SpeechEngine::setOutputFactory([] { return platform::SpeechOutput::makeSilent(); });
    auto synthesizer = SpeechSynthesizer::shared();
    Completions completions;
    synthesizer->setDelegate(&completions);
    synthesizer->startSpeaking(QStringLiteral("好"));
    ASSERT_TRUE(waitUntil([&] { return !completions.errors.empty(); }, 20000));
    EXPECT_EQ(completions.errors, std::vector<int>{0});
}

TEST_F(Speech, DestroyedSynthesizerIsMadeAnewWithTheStoredParameters)
{
    // The login text is comma-separated key=value pairs; a pair without "=" is refused.
    EXPECT_TRUE(SpeechSynthesizer::startUp(QStringLiteral("appid=3d9e71b0,timeout=20000")));
    EXPECT_EQ(SpeechSynthesizer::loginValue(QStringLiteral("appid")), QStringLiteral("3d9e71b0"));
    EXPECT_FALSE(SpeechSynthesizer::startUp(QStringLiteral("appid")));

    auto first = SpeechSynthesizer::shared();
    EXPECT_EQ(SpeechSynthesizer::shared(), first);
    const struct
    {
        const char* key;
        const char* value;
        bool accepted;
    } rows[] = {
        {"speed", "50", true},         {"volume", "50", true},       {"voice_name", "xiaoyan", true},
        {"sample_rate", "8000", true}, {"tts_audio_path", "", true}, {"engine_type", "local", true},
        {"speed", "fast", false},      {"volume", "101", false},     {"sample_rate", "100", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(first->setParameter(QString::fromLatin1(row.key), QString::fromLatin1(row.value)), row.accepted)
            << row.key << "=" << row.value;

    SpeechSynthesizer::destroy();
    auto second = SpeechSynthesizer::shared();
    EXPECT_NE(second, first);
    // Values accepted before destroy carry over to the new instance, untouched by the rejected
    // ones.
    EXPECT_EQ(second->parameter(QStringLiteral("speed")), QStringLiteral("50"));
    EXPECT_EQ(second->parameter(QStringLiteral("volume")), QStringLiteral("50"));
    EXPECT_EQ(second->parameter(QStringLiteral("voice_name")), QStringLiteral("xiaoyan"));
    EXPECT_EQ(second->parameter(QStringLiteral("sample_rate")), QStringLiteral("8000"));
    EXPECT_EQ(second->parameter(QStringLiteral("engine_type")), QStringLiteral("local"));
    EXPECT_TRUE(second->parameter(QStringLiteral("tts_audio_path")).isEmpty());

    // The one a screen still holds keeps working after the release.
    Completions completions;
    // The first instance, though released from shared(), still speaks and completes.
    first->setDelegate(&completions);
    first->startSpeaking(QStringLiteral("好"));
    ASSERT_TRUE(waitUntil([&] { return !completions.errors.empty(); }, 20000));
    EXPECT_EQ(completions.errors, std::vector<int>{0});
}

TEST_F(Speech, FakeRecordsTextsAndCompletesLikeTheEngine)
{
    // Installs the fake for this scope; last() gives the most recent synthesizer it made.
    testsupport::SpeechSynthesizerFake::Installed installed;
    auto synthesizer = SpeechSynthesizer::shared();
    ASSERT_EQ(installed.last(), synthesizer);
    Completions completions;
    synthesizer->setDelegate(&completions);
    // Both starts and the stop happen while inside is set; the fake must report each cut-short end
    // only afterwards, never from within a call.
    completions.inside = true;
    synthesizer->startSpeaking(QStringLiteral("一"));
    synthesizer->startSpeaking(QStringLiteral("二"));
    synthesizer->stopSpeaking();
    completions.inside = false;
    ASSERT_TRUE(waitUntil([&] { return completions.errors.size() == 2; }));
    EXPECT_FALSE(completions.reentered);
    EXPECT_EQ(completions.errors, (std::vector<int>{1, 1}));
    // The fake keeps every text it was given, in order, even those cut short.
    EXPECT_EQ(installed.last()->spoken(), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
}
