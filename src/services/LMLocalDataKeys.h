/*
 * Gives each stored setting one key text that the settings store's writer and reader share; inline
 * constexpr makes each a single literal for every file that includes this.
 */
#pragma once

#include <QLatin1String>

// Keys of the settings store shared by the typed writer and reader.
namespace LMLocalDataKeys {
inline constexpr QLatin1String account("lmLoginAccount");
inline constexpr QLatin1String passwd("lmLoginPasswd");
inline constexpr QLatin1String accountType("lmLoginAccountType");
inline constexpr QLatin1String loginStatus("lmLoginStatus");
inline constexpr QLatin1String firstRunApp("lmFirstRunApp");
inline constexpr QLatin1String appVersion("lmAppVersion");
// Saved settings are found by the stored text, not by the constant's name.
inline constexpr QLatin1String phoneCodeLastDate("lmGetPhoneCodeLasttime");
inline constexpr QLatin1String userInfo("lmUserInfo");
inline constexpr QLatin1String myMoney("lmMyMoney");
inline constexpr QLatin1String yzwd("lmYZwd");
inline constexpr QLatin1String plate("lmPlate");
} // namespace LMLocalDataKeys
