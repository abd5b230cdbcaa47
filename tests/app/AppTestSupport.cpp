/*
 * Puts the shared local data set into the logged-in state a login leaves, so app tests can start
 * already signed in.
 */
#include "AppTestSupport.h"

#include <QJsonObject>

#include "services/LMLocalDataSet.h"
#include "services/LMUserInfo.h"

namespace apptest {

void logIn(const QString& account, const QString& token)
{
    auto& set = LMLocalDataSet::shared();
    set.notFirstRunApp(true);
    set.account(account);
    set.loginStatus(true);
    // The user record holds only the account, as its usercode.
    LMUserInfo user = LMUserInfo::initWithData(QJsonObject{{QStringLiteral("usercode"), account}});
    user.setToken(token);
    set.userInfo(&user);
}

} // namespace apptest
