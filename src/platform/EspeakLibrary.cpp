/*
 * Loads the speech library with dlopen on first use and resolves its entry points into one static
 * table. open keeps the result in a function-local static, so loading runs at most once and later
 * calls return the same pointer or null.
 */
#include "platform/EspeakLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

template<typename Function> bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const EspeakLibrary* load()
{
    // RTLD_NOW resolves symbols at load time, and RTLD_LOCAL keeps the library's symbols out of
    // the global namespace.
    void* library = dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static EspeakLibrary loaded;
    // The && chain stops at the first missing symbol.
    const bool complete = resolve(library, "espeak_Initialize", loaded.initialize) &&
                          resolve(library, "espeak_SetSynthCallback", loaded.setSynthCallback) &&
                          resolve(library, "espeak_SetVoiceByName", loaded.setVoiceByName) &&
                          resolve(library, "espeak_SetParameter", loaded.setParameter) &&
                          resolve(library, "espeak_Synth", loaded.synth) &&
                          resolve(library, "espeak_TextToPhonemes", loaded.textToPhonemes);
    // Null unless all six entry points resolved; the handle is never closed.
    return complete ? &loaded : nullptr; // kept open for the process either way
}

} // namespace

const EspeakLibrary* EspeakLibrary::open()
{
    static const EspeakLibrary* const library = load();
    return library;
}

} // namespace platform
