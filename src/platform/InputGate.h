#pragma once

namespace platform {

// Closed while screens move: while a transition that slides a screen, a sheet or an alert in or out runs,
// for a moment after one that opens or closes at once, and after a toast (a screen that changed where it
// stands). It also stays closed to the rest of a burst of clicks that saw screens move: no hand aims at a
// screen that came to rest a fraction of a second ago, so however long an impatient user's burst lasts, it
// acts once. The gate opens when the screens are at rest and the hand has paused; a click after a pause acts
// at once. The application's input filter asks it. With animations off nothing holds it.
class InputGate
{
public:
    // Presses closer together than this belong to one burst; a hand that waits this long chooses anew.
    static constexpr int burstPauseMs = 350;

    // A transition that moves screens begins and ends; the gate stays closed while any runs.
    static void acquire();
    static void release();
    // Closed for ms from now (a sheet, an alert or a toast that came or went at once); 0 or less keeps it as
    // it is.
    static void holdFor(int ms);
    // A press (a click, a touch, a key that acts) meant for the app's windows: true when it goes through. One
    // that comes while screens move, or in a burst that saw them move, is held back, and each such press keeps
    // the gate closed until the hand has paused.
    static bool admitPress();
    // True while a press now would be held back.
    static bool isHeld();
    // Open, with no transition counted and no burst under way: the state of a fresh app (tests start from it).
    static void reset();
};

} // namespace platform
