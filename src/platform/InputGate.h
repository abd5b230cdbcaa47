#pragma once

namespace platform {

// Closed while screens move: while a transition that slides a screen, a sheet or an alert in or out runs,
// and for a moment after one that opens or closes at once, so that the second and third click of an
// impatient user reach no screen (neither the leaving one, the one under its picture, nor the one
// arriving). The application's input filter asks it; the first click after the move acts. With
// animations off nothing holds it.
class InputGate
{
public:
    // A transition that moves screens begins and ends; the gate stays closed while any runs.
    static void acquire();
    static void release();
    // Closed for ms from now (a sheet or an alert that went at once); 0 or less keeps it as it is.
    static void holdFor(int ms);
    static bool isHeld();
    // Open, with no transition counted: the state of a fresh app (tests start from it).
    static void reset();
};

} // namespace platform
