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
    ASSERT_TRUE(walletShowsTheLedger());

    ASSERT_TRUE(findLotAndReadRules());
    ASSERT_TRUE(guideToTheLot());

    ASSERT_TRUE(preBuyTwoHours());
    ASSERT_TRUE(walletShowsTheLedger());
    ASSERT_TRUE(renewOneHourFromTheList());
    ASSERT_TRUE(walletShowsTheLedger());
    ASSERT_TRUE(devserverEndsTheStayWithOvertime());
    ASSERT_TRUE(arrearsListed());
    ASSERT_TRUE(payOwnArrears());
    ASSERT_TRUE(walletShowsTheLedger());
    ASSERT_TRUE(payFriendsArrearsByPlate());
    ASSERT_TRUE(walletShowsTheLedger());
    ASSERT_TRUE(historyShowsTheDaysPayments());

    ASSERT_TRUE(complaintAnsweredWithPush());
    ASSERT_TRUE(logOut());

    // Every balance the day touched equals its ledger, and each payment was booked once.
    ASSERT_TRUE(logInWithPassword(kFriend, QStringLiteral("123456")));
    EXPECT_TRUE(walletShowsTheLedger(kFriend));
    EXPECT_EQ(ledger->balanceFen(kFriend), 8850) << "the friend's arrears were paid from the driver's wallet";
    EXPECT_EQ(ledger->balanceFen(kPhone), 10105 - 800 - 300 - ownArrearsFen - friendArrearsFen);
    EXPECT_EQ(ledger->doubleBookings(), 0);
    const std::pair<const char*, qint64> movements[] = {{"recharge", 2},  {"prebuy", 1},
                                                        {"renewal", 1},   {"arrears", 1 + friendOrdersPaid},
                                                        {"deduction", 0}, {"test", 0}};
    for (const auto& [kind, count] : movements)
        EXPECT_EQ(ledger->movementCount(kPhone, QString::fromLatin1(kind)), count) << kind;
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT COUNT(*) FROM movements WHERE usercode = '%1'").arg(kPhone)),
              5 + friendOrdersPaid);
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT COUNT(*) FROM movements WHERE usercode = '%1'").arg(kFriend)), 1);
}
