/*
 * Takes a progress HUD hold for an active request and releases it when the request ends.
 */
#include "ui/RequestProgress.h"

#include "platform/ProgressHUD.h"
#include "services/LMPendingRequest.h"

void RequestProgress::show(LMPendingRequest& request)
{
    if (!request.isActive())
        return;
    request.onEnd([hold = platform::ProgressHUD::hold()] { platform::ProgressHUD::release(hold); });
}
