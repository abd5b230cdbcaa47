#pragma once

#include <QtGlobal>

namespace platform {

// Closed while screens move: while a transition that slides a screen, a sheet or an alert in or out runs, and
// for a moment after one that opens or closes at once or a screen that changes in place under the hand (rows
// that leave with a payment's answer). It also stays closed to the rest of a burst of presses that saw screens
// move: no hand aims at a screen that came to rest a fraction of a second ago, so however long an impatient
// user's burst lasts, at one spot or wandering, it acts once. The gate opens when the screens are at rest and
// the hand has paused; a press after a pause acts at once. With animations off nothing holds it, but the second
// press of a double click still never reaches a screen that was not there at its first. A refusal's toast moves
// nothing: the screen stays as it was. The application's input filter asks it.
class InputGate
{
public:
    // Presses closer together than this belong to one burst; a hand that waits this long chooses anew.
    static constexpr int burstPauseMs = 350;

    // What carries a press: a press of its own (a click, a touch, a key that acts), or the second press of a
    // double click, which the window system hands over as the double click alone.
    enum class Press { Single, DoubleClick };

    // A transition that moves screens begins and ends; the gate stays closed while any runs.
    static void acquire();
    static void release();
    // Closed for ms from now (a sheet or an alert that came or went at once, rows that left under the hand); 0
    // or less holds nothing but still counts as screens that changed.
    static void holdFor(int ms);
    // Screens changed at once with nothing to wait for (no slide, animations off).
    static void screensChanged();
    // A press meant for the app's windows: true when it goes through. One that comes while screens move, or in
    // a burst that saw them move, is held back, and each such press keeps the gate closed until the hand has
    // paused. A double click's second press is held back too when screens changed since its first.
    // stamp is the window system's time of the press in milliseconds (0: none given): presses are one burst
    // when either their stamps or their arrival are closer together than the pause.
    static bool admitPress(Press press = Press::Single, ulong stamp = 0);
    // Input (a press, a release, a key) goes on to the app: what it shows at once answers it, until the event
    // loop moves on to something else (a timer, a network answer, a queued call).
    static void inputDelivered();
    static void inputOver();
    // A toast came. One that answers the input being handled (a refusal) moves nothing; one that comes later,
    // while a burst is under way, tells that the screen under it changed: the rest of the burst is held.
    static void toastShown();
    // True while a press now would be held back.
    static bool isHeld();
    // True while screens move (what holds the wheel, which is never a press).
    static bool isMoving();
    // Open, with no transition counted and no burst under way: the state of a fresh app (tests start from it).
    static void reset();
};

} // namespace platform
