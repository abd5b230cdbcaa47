#pragma once

#include <espeak-ng/speak_lib.h>

namespace platform {

// The speech library, opened when speech is first wanted rather than with the app: it brings some thirty
// libraries of sound output and codecs along, which the start of the app does not need.
class EspeakLibrary
{
public:
    // The library's entry points; null when it cannot be opened (speech then fails as an engine that would
    // not start). Thread-safe; opened once.
    static const EspeakLibrary* open();

    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_SetParameter) setParameter = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_TextToPhonemes) textToPhonemes = nullptr;
};

} // namespace platform
