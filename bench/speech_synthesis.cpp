// How fast speech is made compared with how long it lasts: each guidance prompt below is
// synthesized (Mandarin voice, the app's parameters: speed 50, 8000 Hz) and the wall time of the
// synthesis is divided by the length of the sound it gives. Three warm-up rounds, then 15
// rounds over all prompts, interleaved prompt by prompt; the median of the per-utterance ratios
// and their spread (min, quartiles, max) are printed. The target is a median of at most 0.1; the program
// exits non-zero when it is missed.
// Run: build/release/bench/bench_speech_synthesis
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchStats.h"
#include "platform/SpeechEngine.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList prompts = {
        QStringLiteral("开始导航，全程2.3公里，预计7分钟"),
        QStringLiteral("前方500米左转，进入文三路"),
        QStringLiteral("前方200米右转，进入学院路"),
        QStringLiteral("左转，进入教工路"),
        QStringLiteral("前方100米到达目的地"),
        QStringLiteral("您已到达目的地附近，本次导航结束"),
        QStringLiteral("导航结束，感谢您的使用！"),
    };
    platform::SpeechSettings settings;
    settings.sampleRate = 8000;
    auto engine = platform::SpeechEngine::acquire();

    std::vector<double> ratios;
    double totalSound = 0;
    for (int round = 0; round < 18; ++round) {
        for (const QString& text : prompts) {
            std::vector<int16_t> sound;
            const platform::SpeechResult result = engine->synthesize(text, settings, &sound);
            if (result.error != platform::SpeechResult::None || result.seconds() <= 0) {
                std::fprintf(stderr, "synthesis failed (%d)\n", result.error);
                return 1;
            }
            if (round < 3)
                continue; // warm-up
            ratios.push_back(result.synthesisSeconds / result.seconds());
            totalSound += result.seconds();
        }
    }
    auto at = [&](double q) { return benchstats::percentile(ratios, q); };
    std::printf("speech synthesis time / sound length over %zu utterances (%.1f s of sound)\n", ratios.size(),
                totalSound);
    std::printf("median %.4f  min %.4f  q1 %.4f  q3 %.4f  max %.4f\n", at(0.5), at(0), at(0.25), at(0.75), at(1));
    benchstats::Targets targets;
    targets.atMost("median synthesis time / sound length", at(0.5), 0.1);
    return targets.exitCode();
}
