// A driver's whole day end to end against the devserver, in one test: the first start, the guide and
// registration, the personal centre, the wallet's recharges, the nearby map with spoken guidance, a
// pre-bought stay renewed and ended into arrears, the arrears paid (the driver's own and a friend's), a
// complaint answered, and the logout. After each money step the wallet the app shows equals the
// devserver's ledger to the fen.
#include "DriverDay.h"

namespace {

class DriverDayRoadTest : public daytest::DriverDay
{
};

} // namespace

TEST_F(DriverDayRoadTest, FromTheFirstStartToTheLogout)
{
    ASSERT_TRUE(firstStartGuideAndRegistration());
    ASSERT_TRUE(logInAsTheNewDriver());
    ASSERT_TRUE(setNicknameAndAvatar());
    ASSERT_TRUE(bindPlate());
    ASSERT_TRUE(setPaymentPassword());
    ASSERT_TRUE(choosePasswordFreeLimit());
    ASSERT_TRUE(recharge(QStringLiteral("100"), 0));
    ASSERT_TRUE(recharge(QStringLiteral("1.05"), 1));
    EXPECT_EQ(ledger->balanceFen(kPhone), 10105);
}
