#pragma once

class LMPendingRequest;

// The app's progress indicator for as long as one request is under way: shown now, and taken down when the
// request ends, whichever way (its answer, a cancel, the screen that held it gone), unless another request
// that showed it is still under way.
class RequestProgress
{
public:
    static void show(LMPendingRequest& request);
};
