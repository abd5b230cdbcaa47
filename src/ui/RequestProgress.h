#pragma once

class LMPendingRequest;

// The app's progress indicator for as long as one request is under way: shown now, taken down when the
// request ends, whichever way (its answer, a cancel, the screen that held it gone).
class RequestProgress
{
public:
    static void show(LMPendingRequest& request);
};
