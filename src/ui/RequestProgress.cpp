#include "ui/RequestProgress.h"

#include "platform/ProgressHUD.h"
#include "services/LMPendingRequest.h"

void RequestProgress::show(LMPendingRequest& request)
{
    if (!request.isActive())
        return;
    platform::ProgressHUD::show();
    request.onEnd([] { platform::ProgressHUD::dismiss(); });
}
