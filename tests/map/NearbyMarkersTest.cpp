// Lot markers and the callout: images by free berths, identity, the marker view's size, the callout's
// texts and its taps.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "map/ClusterAnnotation.h"
#include "map/ClusterAnnotationDiff.h"
#include "map/ClusterAnnotationView.h"
#include "map/CustomCalloutView.h"
#include "map/LMNearbyLotList.h"
#include "map/LMNearbyPageViewController.h"
#include "platform/MapPointAnnotation.h"
#include "platform/ViewTag.h"

namespace {

// Records each delegate call as text in call order, so a single comparison checks which taps
// arrived, with which index and which lot code.
struct RecordingCalloutDelegate : CustomCalloutViewTapDelegate
{
    std::vector<QString> heard;
    void didDetailButtonTapped(const LMParklotsForTAVL& park) override
    {
        heard.push_back(QStringLiteral("detail ") + park.code.toString());
    }
    void didButtonTapped(int index, const LMParklotsForTAVL& park) override
    {
        heard.push_back(QStringLiteral("button %1 ").arg(index) + park.code.toString());
    }
};

// Sets a fixed distance of 1.23, so the callout's distance label is known in advance.
LMParklotsForTAVL park(const QJsonObject& data)
{
    LMParklotsForTAVL lot = LMParklotsForTAVL::initWithData(data);
    lot.setDistance(QStringLiteral("1.23"));
    return lot;
}

// A missing view, or one that is not a label, yields a fixed text, so the comparison fails instead
// of dereferencing null.
QString labelText(QWidget* callout, int tag)
{
    auto* label = qobject_cast<QLabel*>(platform::viewWithTag(callout, tag));
    return label ? label->text() : QStringLiteral("<no label>");
}

} // namespace

// The cases pin the boundaries. 5 gives the qfour image, 4 and 2 the qtwo image, and 1, 0 and a
// negative count the ltwo image.
TEST(LotMarkers, TheImageFollowsTheFreeBerths)
{
    const struct
    {
        int free;
        const char* image;
    } cases[] = {{5, "nearby/icon_locationqfour"}, {4, "nearby/icon_locationqtwo"}, {2, "nearby/icon_locationqtwo"},
                 {1, "nearby/icon_locationltwo"},  {0, "nearby/icon_locationltwo"}, {-3, "nearby/icon_locationltwo"}};
    for (const auto& c : cases)
        EXPECT_EQ(LMNearbyPageViewController::markerImageName(c.free), QString::fromUtf8(c.image)) << c.free;
}

// Identity is latitude and longitude each to five decimals, then the count, with no separators:
// 30.58232, 120.15510 and 12. It is made under a German default locale yet uses points throughout.
TEST(LotMarkers, IdentityIsPositionToFiveDecimalsAndCountWithoutTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const platform::Coordinate at{double(30.5823149f), double(120.1551f)};
    const ClusterAnnotation marker(at, 12);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(marker.identity(), QStringLiteral("30.58232120.1551012"));

    const ClusterAnnotation same({at.latitude + 0.000001, at.longitude}, 12);
    const ClusterAnnotation otherCount(at, 11);
    const ClusterAnnotation moved({at.latitude + 0.0001, at.longitude}, 12);
    // A shift of 0.000001 degrees rounds to the same text and is equal. A shift of 0.0001 or
    // another count is not.
    EXPECT_TRUE(marker.isEqual(same));
    EXPECT_FALSE(marker.isEqual(otherCount));
    EXPECT_FALSE(marker.isEqual(moved));
}

TEST(LotMarkers, TheDifferenceKeepsAddsAndRemovesAndMergesEqualLots)
{
    auto make = [](double lat, int count) { return ClusterAnnotation::initWithCoordinate({lat, 120.15}, count); };
    const auto kept = make(30.1, 5);
    const auto gone = make(30.2, 5);
    const auto user = std::make_shared<platform::MapPointAnnotation>(platform::Coordinate{30, 120});
    // The map holds lot markers at 30.1 and 30.2 plus a plain point annotation that is not a lot
    // marker.
    const QList<std::shared_ptr<platform::MapAnnotation>> onMap{kept, gone, user};

    // Two lots at one spot with one count are one marker.
    const auto twin1 = make(30.3, 2);
    const auto twin2 = make(30.3, 2);
    // The fresh 30.1 marker matches the one on the map, so it counts as kept and the map's object
    // stays. Of the equal twins only the first is added, and 30.2 is removed.
    const ClusterAnnotationDiff diff = ClusterAnnotationDiff::between(onMap, {make(30.1, 5), twin1, twin2});
    EXPECT_EQ(diff.kept, 1);
    ASSERT_EQ(diff.toAdd.size(), 1);
    EXPECT_EQ(diff.toAdd.constFirst(), twin1);
    ASSERT_EQ(diff.toRemove.size(), 1);
    EXPECT_EQ(diff.toRemove.constFirst(), gone);

    const ClusterAnnotationDiff none = ClusterAnnotationDiff::between(onMap, {});
    EXPECT_TRUE(none.toAdd.isEmpty());
    EXPECT_EQ(none.toRemove.size(), 2) << "only lot markers are removed, never the user's";
}

TEST(LotMarkers, TheViewSizeFollowsTheCountAndItsLabelStaysHidden)
{
    // The side grows with the count: 25, 26, 30 and 36 for counts 1, 2, 10 and 50.
    EXPECT_EQ(ClusterAnnotationView::sideForCount(1), 25);
    EXPECT_EQ(ClusterAnnotationView::sideForCount(2), 26);
    EXPECT_EQ(ClusterAnnotationView::sideForCount(10), 30);
    EXPECT_EQ(ClusterAnnotationView::sideForCount(50), 36);

    ClusterAnnotationView view(nullptr, QStringLiteral("AnnotatioViewReuseID"));
    EXPECT_EQ(view.count(), 1u);
    EXPECT_EQ(view.size(), QSizeF(25, 25));
    view.setCount(10);
    EXPECT_EQ(view.size(), QSizeF(30, 30));
    // The count label is a square of side/1.3, about 23.08 for 30, centred in the view. It holds
    // the count text but stays hidden.
    EXPECT_NEAR(view.countLabelFrame().width(), 30 / 1.3, 1e-9);
    EXPECT_EQ(view.countLabelFrame().center(), QPointF(15, 15));
    EXPECT_EQ(view.countLabelText(), QStringLiteral("10"));
    EXPECT_TRUE(view.isCountLabelHidden());
    // Strictly inside.
    EXPECT_TRUE(view.pointInside({1, 1}));
    // The edges are outside, so x = 0 and x = 30 miss a 30-wide view.
    EXPECT_FALSE(view.pointInside({0, 10}));
    EXPECT_FALSE(view.pointInside({30, 10}));
}

TEST(LotCallout, ShowsTheLotsTextsAsPlainText)
{
    CustomCalloutView callout(QRect(10, 0, 300, 120));
    // Markup and a %1 in the name must reach the label unchanged, so the name is neither rendered
    // as rich text nor substituted.
    callout.setPark(park(QJsonObject{{QStringLiteral("sectionname"), QStringLiteral("<b>中心</b>%1停车场")},
                                     {QStringLiteral("sectionprice"), QStringLiteral("3元")},
                                     {QStringLiteral("emptyberth"), 0}}));
    callout.reloadData();
    EXPECT_EQ(labelText(&callout, 100), QStringLiteral("<b>中心</b>%1停车场"));
    EXPECT_EQ(qobject_cast<QLabel*>(platform::viewWithTag(&callout, 100))->textFormat(), Qt::PlainText);
    // Tags 101, 102 and 103 hold free berths, distance in km and price per hour.
    EXPECT_EQ(labelText(&callout, 101), QStringLiteral("空车位:0"));
    EXPECT_EQ(labelText(&callout, 102), QStringLiteral("里程:1.23 km"));
    EXPECT_EQ(labelText(&callout, 103), QStringLiteral("3元/小时"));

    // No price from the server: a dash, never "(null)"; a number price keeps its plain text.
    callout.setPark(park(QJsonObject{{QStringLiteral("sectionname"), QStringLiteral("x")}}));
    callout.reloadData();
    EXPECT_EQ(labelText(&callout, 103), QStringLiteral("--/小时"));
    // A numeric price is printed in its shortest form, 2.5.
    callout.setPark(park(QJsonObject{{QStringLiteral("sectionprice"), 2.5}}));
    callout.reloadData();
    EXPECT_EQ(labelText(&callout, 103), QStringLiteral("2.5/小时"));
}

TEST(LotCallout, TapsReachTheDelegateWhileItIsSet)
{
    CustomCalloutView callout(QRect(10, 0, 300, 120));
    callout.show();
    callout.setPark(park(QJsonObject{{QStringLiteral("sectioncode"), QStringLiteral("CL1")}}));
    callout.reloadData();
    auto delegate = std::make_unique<RecordingCalloutDelegate>();
    callout.setDelegate(delegate.get());

    // Button tags 200 and 202 report indexes 0 and 2. A click inside the ClusterCell row reports
    // the detail tap for the same lot.
    QTest::mouseClick(qobject_cast<QPushButton*>(platform::viewWithTag(&callout, 200)), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton*>(platform::viewWithTag(&callout, 202)), Qt::LeftButton);
    QWidget* row = callout.findChild<QWidget*>(QStringLiteral("ClusterCell"));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(delegate->heard, (std::vector<QString>{QStringLiteral("button 0 CL1"), QStringLiteral("button 2 CL1"),
                                                     QStringLiteral("detail CL1")}));

    // Cleared, or gone: nothing is sent.
    callout.setDelegate(nullptr);
    QTest::mouseClick(qobject_cast<QPushButton*>(platform::viewWithTag(&callout, 200)), Qt::LeftButton);
    EXPECT_EQ(delegate->heard.size(), 3u);
    callout.setDelegate(delegate.get());
    // The last clicks come after the delegate is destroyed; the test passes only if the callout
    // does not call into it.
    delegate.reset();
    QTest::mouseClick(qobject_cast<QPushButton*>(platform::viewWithTag(&callout, 202)), Qt::LeftButton);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 60));
}

TEST(LotList, OneEntryPerCodeAndAnUnchangedLotKeepsItsMarkerWithTheNewestRecord)
{
    auto lot = [](const QJsonValue& code, int free, const QString& price) {
        QJsonObject object{{QStringLiteral("lat"), 30.27},
                           {QStringLiteral("lng"), 120.15},
                           {QStringLiteral("emptyberth"), free},
                           {QStringLiteral("sectionprice"), price}};
        if (!code.isUndefined())
            object.insert(QStringLiteral("sectioncode"), code);
        return object;
    };
    // The second argument of append is the point distances are measured from.
    LMNearbyLotList list;
    list.append(QJsonArray{lot(QStringLiteral("A"), 5, QStringLiteral("3元")), lot(QJsonValue::Undefined, 1, {}),
                           lot(QJsonValue::Null, 1, {})},
                {});
    // The record without a code and the one with a null code share position and count, so they end
    // as one entry beside A.
    ASSERT_EQ(list.lots().size(), 2) << "lots without a code are told apart by position and count";
    const auto first = list.annotations().constFirst();

    // Same spot and count, a new price: the same marker, carrying the new record.
    list.append(QJsonArray{lot(QStringLiteral("A"), 5, QStringLiteral("4元"))}, {});
    ASSERT_EQ(list.lots().size(), 2);
    // Same spot and count with a new price keeps the marker object, while its lot record becomes
    // the newest one.
    EXPECT_EQ(list.annotations().constFirst(), first);
    EXPECT_EQ(first->park().curPrice, QJsonValue(QStringLiteral("4元")));
    // Another count: a new marker in its place.
    list.append(QJsonArray{lot(QStringLiteral("A"), 4, QStringLiteral("4元"))}, {});
    ASSERT_EQ(list.lots().size(), 2);
    // A changed count replaces the marker but keeps the lot's place in the list.
    EXPECT_NE(list.annotations().constFirst(), first);
    EXPECT_EQ(list.annotations().constFirst()->count(), 4);
    EXPECT_EQ(list.lots().constFirst().emptyNum, 4);
    // Not an array: nothing.
    list.append(QJsonObject{}, {});
    EXPECT_EQ(list.lots().size(), 2);
}

TEST(LotList, AnswersInAnotherOrderFromAnotherPlaceOrWithACodeTwiceEndAsTheyWouldReadAfresh)
{
    auto lot = [](const QString& code, double lat, int free) {
        return QJsonObject{{QStringLiteral("sectioncode"), code},
                           {QStringLiteral("lat"), lat},
                           {QStringLiteral("lng"), 120.15},
                           {QStringLiteral("emptyberth"), free}};
    };
    const platform::Coordinate here{30.27, 120.15};
    LMNearbyLotList list;
    list.append(QJsonArray{lot("A", 30.27, 5), lot("B", 30.28, 3), lot("C", 30.29, 1)}, here);
    const auto markers = list.annotations();

    // Reordered, one count changed: the list keeps its order and the unchanged lots their markers.
    list.append(QJsonArray{lot("B", 30.28, 3), lot("C", 30.29, 2), lot("A", 30.27, 5)}, here);
    ASSERT_EQ(list.lots().size(), 3);
    EXPECT_EQ(list.annotations().at(0), markers.at(0));
    EXPECT_EQ(list.annotations().at(1), markers.at(1));
    EXPECT_EQ(list.lots().at(2).emptyNum, 2);
    // B lies 0.01 degrees of latitude from here, which prints as 1.11.
    EXPECT_EQ(list.lots().at(1).distance, QStringLiteral("1.11"));

    // The same answer seen from elsewhere: every distance is measured again.
    list.append(QJsonArray{lot("B", 30.28, 3), lot("C", 30.29, 2), lot("A", 30.27, 5)}, {30.28, 120.15});
    // Measured again from 30.28, B is at 0.00 and A, 0.01 degrees south, at 1.11.
    EXPECT_EQ(list.lots().at(1).distance, QStringLiteral("0.00"));
    EXPECT_EQ(list.lots().at(0).distance, QStringLiteral("1.11"));

    // A code twice in one answer: the later one holds, also when the answer comes again.
    for (int round = 0; round < 2; ++round) {
        // With A twice in one answer, the later record with 7 free wins every time, and no second
        // entry for A appears.
        list.append(QJsonArray{lot("A", 30.27, 5), lot("A", 30.27, 7)}, here);
        EXPECT_EQ(list.lots().at(0).emptyNum, 7) << round;
        EXPECT_EQ(list.annotations().at(0)->count(), 7) << round;
    }
    EXPECT_EQ(list.lots().size(), 3);
}
