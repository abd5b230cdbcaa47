/*
 * Keeps process-wide speech state in one Store: parameters, login values, log switches, the shared
 * synthesizer and the factory that makes it. Parameters become SpeechSettings afresh at each
 * startSpeaking(), so a change applies from the next utterance. Utterances go to the single
 * SpeechEngine; its Done runs on the engine's thread and is posted to the application object's
 * thread, where the result is logged and, if the synthesizer still lives, handed to complete() and
 * its delegate.
 */
#include "platform/SpeechSynthesizer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>
#include <optional>

#include "platform/Config.h"
#include "platform/SpeechEngine.h"

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcSpeech, "chenglan.speech")

struct Store
{
    QHash<QString, QString> parameters;
    QHash<QString, QString> login;
    bool logFile = false;
    bool consoleLog = false;
    std::shared_ptr<SpeechSynthesizer> shared;
    SpeechSynthesizer::Factory factory;
};

Store& store()
{
    static Store instance;
    return instance;
}

void engineLog(const QString& line)
{
    if (store().consoleLog)
        qCInfo(lcSpeech).noquote() << line;
    if (store().logFile) {
        // The file is opened once per line in append mode; a failed open drops the line.
        QFile file(Config::shared().home() + QStringLiteral("/speech.log"));
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + line.toUtf8() + '\n');
    }
}

// A whole number within the bounds, or nothing.
std::optional<int> number(const QString& text, int low, int high)
{
    bool ok = false;
    // An empty or missing value fails toInt and yields nothing, so the default stays.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

QByteArray engineVoice(const QString& name)
{
    static const QRegularExpression engineName(QStringLiteral("^[a-z]{2,3}(-[A-Za-z]+)*$"));
    // Example: cmn-latn-pinyin matches; Mandarin or zh_CN do not and fall back to the default
    // voice.
    return engineName.match(name).hasMatch() ? name.toLatin1() : SpeechSettings().voice;
}

SpeechSettings currentSettings()
{
    const auto& parameters = store().parameters;
    SpeechSettings settings;
    if (auto speed = number(parameters.value(QStringLiteral("speed")), 0, 100))
        settings.wordsPerMinute = int(std::lround(175 * std::pow(2.0, (*speed - 50) / 50.0))); // 87..350
    if (auto volume = number(parameters.value(QStringLiteral("volume")), 0, 100))
        settings.volume = *volume * 2;
    if (parameters.contains(QStringLiteral("voice_name")))
        settings.voice = engineVoice(parameters.value(QStringLiteral("voice_name")));
    if (auto rate = number(parameters.value(QStringLiteral("sample_rate")), 8000, 48000))
        settings.sampleRate = *rate;
    settings.wavDir = Config::shared().speechWavDir();
    return settings;
}

} // namespace

SpeechSynthesizer::SpeechSynthesizer() = default;

SpeechSynthesizer::~SpeechSynthesizer()
{
    // Cuts short its last utterance; its Done still runs, but the weak pointer no longer locks, so
    // the end is only logged.
    SpeechSynthesizer::stopSpeaking();
}

bool SpeechSynthesizer::startUp(const QString& loginText)
{
    QHash<QString, QString> values;
    // Example: "user=a, key = b" stores user as a and key as b. A pair with no '=' or starting
    // with '=' rejects the whole text and keeps the earlier login values; a repeated key keeps its
    // last value.
    for (const QString& pair : loginText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return false;
        values.insert(pair.left(equals).trimmed(), pair.mid(equals + 1).trimmed());
    }
    if (values.isEmpty())
        return false;
    store().login = values;
    engineLog(QStringLiteral("start-up with %1 login values").arg(values.size()));
    return true;
}

QString SpeechSynthesizer::loginValue(const QString& key)
{
    return store().login.value(key);
}

void SpeechSynthesizer::setLogFile(bool on)
{
    store().logFile = on;
}

void SpeechSynthesizer::setConsoleLog(bool on)
{
    store().consoleLog = on;
}

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizer::shared()
{
    Store& s = store();
    if (!s.shared)
        s.shared = s.factory ? s.factory() : std::shared_ptr<SpeechSynthesizer>(new SpeechSynthesizer);
    return s.shared;
}

void SpeechSynthesizer::destroy()
{
    // Moved out so that shared() makes a new one next time; other holders keep the old object
    // alive.
    if (auto synthesizer = std::move(store().shared)) {
        synthesizer->stopSpeaking();
        engineLog(QStringLiteral("synthesizer destroyed"));
    }
}

void SpeechSynthesizer::reset()
{
    // The factory is kept.
    destroy();
    Store& s = store();
    s.parameters.clear();
    s.login.clear();
    s.logFile = false;
    s.consoleLog = false;
}

void SpeechSynthesizer::setFactory(Factory factory)
{
    store().factory = std::move(factory);
}

bool SpeechSynthesizer::setParameter(const QString& key, const QString& value)
{
    bool valid = true;
    // An empty value removes the key unchecked; keys other than speed, volume and sample_rate take
    // any value. Example: speed 150 returns false and leaves the stored value as it was.
    if (!value.isEmpty()) {
        if (key == QLatin1String("speed") || key == QLatin1String("volume"))
            valid = number(value, 0, 100).has_value();
        else if (key == QLatin1String("sample_rate"))
            valid = number(value, 8000, 48000).has_value();
    }
    if (!valid)
        return false;
    if (value.isEmpty())
        store().parameters.remove(key);
    else
        store().parameters.insert(key, value);
    return true;
}

QString SpeechSynthesizer::parameter(const QString& key) const
{
    return store().parameters.value(key);
}

std::shared_ptr<SpeechEngine> SpeechSynthesizer::engine()
{
    if (!m_engine)
        m_engine = SpeechEngine::acquire();
    return m_engine;
}

void SpeechSynthesizer::startSpeaking(const QString& text)
{
    ++m_speaking;
    // weak_from_this needs the object owned by a shared_ptr, as shared() makes it; the callback
    // thus never keeps the synthesizer alive.
    const std::weak_ptr<SpeechSynthesizer> self = weak_from_this();
    const qsizetype length = text.size();
    m_lastUtterance = engine()->speak(text, currentSettings(), [self, length](const SpeechResult& result) {
        // The engine's thread: hand the end over to the main thread, where the synthesizer lives.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return; // the app is closing
        // Queued onto the application object's thread; only the length and the result are
        // captured, not the text.
        QMetaObject::invokeMethod(
            application,
            [self, length, result] {
                engineLog(QStringLiteral("%1 characters: %2 s of sound made in %3 s, end %4")
                              .arg(length)
                              .arg(result.seconds(), 0, 'f', 2)
                              .arg(result.synthesisSeconds, 0, 'f', 3)
                              .arg(result.error));
                if (auto synthesizer = self.lock())
                    synthesizer->complete(result.error);
            },
            Qt::QueuedConnection);
    });
}

void SpeechSynthesizer::stopSpeaking()
{
    // Only this synthesizer's texts: a newer synthesizer's prompt may already follow them.
    if (m_engine && m_speaking > 0)
        m_engine->stop(m_lastUtterance);
}

void SpeechSynthesizer::complete(int error)
{
    // Clamped at 0 so that a stray completion cannot make the count negative.
    m_speaking = std::max(m_speaking - 1, 0);
    if (m_delegate)
        m_delegate->onCompleted(this, error);
}

QByteArray SpeechSynthesizer::phonemes(const QString& text)
{
    // Blocks until the engine's thread answers.
    return engine()->phonemes(text, currentSettings().voice);
}

} // namespace platform
