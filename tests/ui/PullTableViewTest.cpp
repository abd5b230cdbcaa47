// The paged list's rows and the pull list: pages applied by their own number, the footer's end, rows made
// only while visible, and the desktop pull gestures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "ui/PagedRows.h"
#include "ui/PullTableView.h"

namespace {

// Consecutive integers from from, count of them; rows(20, 10) is 20 to 29.
QList<int> rows(int from, int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list.append(from + i);
    return list;
}

// Sends a vertical wheel step straight to target with sendEvent. A positive delta scrolls up,
// which is the pull-down gesture at the top, and a negative delta scrolls down, which at the end
// asks for more.
void wheel(QWidget* target, int delta)
{
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

class PullTableViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.resize(320, 500);
        table.setRowHeight(50);
        // Counts each cell the factory makes, so tests can check that cells are reused rather than
        // made anew.
        table.setCellFactory([this](QWidget* parent) {
            ++made;
            return new QLabel(parent);
        });
        table.setCellConfigurator(
            [](QWidget* cell, int row) { static_cast<QLabel*>(cell)->setText(QString::number(row)); });
        table.show();
    }
    // An empty string means the row has no cell at present.
    QString shown(int row) const
    {
        auto* cell = qobject_cast<QLabel*>(table.cellForRow(row));
        return cell ? cell->text() : QString();
    }

    PullTableView table;
    int made = 0;
};

} // namespace

// apply returns true when loading more has ended: 20 of 30 gives false, 30 of 30 gives true.
TEST(PagedRows, EachAnswerAppliesWithItsOwnPageAndTheEndIsForGood)
{
    PagedRows<int> list(20);
    EXPECT_EQ(list.pageSize(), 20);
    EXPECT_FALSE(list.apply(0, rows(0, 20), 30));
    EXPECT_EQ(list.loadMore(), 1);
    EXPECT_TRUE(list.apply(1, rows(20, 10), 30)) << "30 of 30: loading more ends";
    EXPECT_EQ(list.rows(), rows(0, 30));
    EXPECT_FALSE(list.canLoadMore());

    // A late answer for page 0 replaces the rows; nothing brings loading more back.
    EXPECT_EQ(list.refresh(), 0);
    // The total of 45 would leave room for more, but an ended list stays ended.
    EXPECT_FALSE(list.apply(0, rows(100, 20), 45));
    EXPECT_EQ(list.rows(), rows(100, 20));
    EXPECT_FALSE(list.canLoadMore());

    PagedRows<int> empty;
    // A total of zero counts as the end, even when rows came with it.
    EXPECT_TRUE(empty.apply(0, {}, 0)) << "no records: no footer";
    PagedRows<int> missingTotal;
    EXPECT_TRUE(missingTotal.apply(0, rows(0, 3), 0));
}

TEST_F(PullTableViewTest, AThousandRowsMakeOnlyTheVisibleCells)
{
    table.reloadData(1000);
    // 500 / 50 gives 10 full rows, plus at most one partly visible, so no more than 11 cells.
    EXPECT_LE(made, 11);
    EXPECT_LE(table.visibleCellCount(), 11);
    EXPECT_EQ(shown(0), QStringLiteral("0"));
    EXPECT_EQ(table.cellForRow(500), nullptr);

    // Scrolls so that row 500 is at the top.
    table.verticalScrollBar()->setValue(500 * 50);
    EXPECT_EQ(shown(500), QStringLiteral("500"));
    EXPECT_EQ(shown(509), QStringLiteral("509"));
    EXPECT_EQ(table.cellForRow(0), nullptr);
    EXPECT_LE(made, 11) << "cells are handed new rows, not made anew";

    QSignalSpy clicked(&table, &PullTableView::rowClicked);
    QTest::mouseClick(table.cellForRow(503), Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first().toInt(), 503);
}

TEST_F(PullTableViewTest, RefreshRunsOnlyWhenEnabledAndShowsUntilEnded)
{
    QSignalSpy refresh(&table, &PullTableView::refreshRequested);
    table.reloadData(30);
    // Refresh is off by default, so both the wheel and F5 are ignored.
    wheel(table.viewport(), 120);
    QTest::keyClick(&table, Qt::Key_F5);
    EXPECT_EQ(refresh.size(), 0) << "a list without pull-down ignores both";

    table.setRefreshEnabled(true);
    wheel(table.viewport(), 120);
    ASSERT_EQ(refresh.size(), 1);
    EXPECT_TRUE(table.isRefreshing());
    EXPECT_TRUE(table.findChild<QLabel*>(QStringLiteral("refreshHeader"))->isVisible());
    QTest::keyClick(&table, Qt::Key_F5);
    EXPECT_EQ(refresh.size(), 1) << "not twice while it runs";
    table.endRefreshing();
    EXPECT_FALSE(table.findChild<QLabel*>(QStringLiteral("refreshHeader"))->isVisible());
    QTest::keyClick(&table, Qt::Key_F5);
    EXPECT_EQ(refresh.size(), 2);
}

TEST_F(PullTableViewTest, LoadMoreAtTheEndUntilTheFooterIsRemovedForGood)
{
    QSignalSpy more(&table, &PullTableView::loadMoreRequested);
    table.reloadData(20);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    EXPECT_EQ(more.size(), 0) << "no footer yet";

    table.addFooter();
    // Back to the top first, so reaching the end again is a fresh arrival now that the footer
    // exists.
    table.verticalScrollBar()->setValue(0);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    ASSERT_EQ(more.size(), 1);
    auto* footer = table.findChild<QLabel*>(QStringLiteral("loadMoreFooter"));
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->text(), QStringLiteral("正在加载..."));
    // While loading, the wheel at the end must not ask a second time.
    wheel(table.viewport(), -120);
    EXPECT_EQ(more.size(), 1) << "not twice while it runs";

    table.endLoadingMore();
    EXPECT_EQ(footer->text(), QStringLiteral("上拉加载更多"));
    wheel(table.viewport(), -120); // still at the end: the wheel asks again
    EXPECT_EQ(more.size(), 2);
    table.endLoadingMore();

    // Once removed, the footer stays gone: the later addFooter has no effect.
    table.removeFooter();
    table.addFooter();
    EXPECT_FALSE(table.hasFooter());
    EXPECT_FALSE(footer->isVisible());
    wheel(table.viewport(), -120);
    QTest::keyClick(&table, Qt::Key_End);
    EXPECT_EQ(more.size(), 2);
}

TEST_F(PullTableViewTest, AShortListLoadsMoreByTheWheelAlone)
{
    QSignalSpy more(&table, &PullTableView::loadMoreRequested);
    table.addFooter();
    // 3 rows of 50 fit in 500, so there is no scrolling and only the wheel can ask for more.
    table.reloadData(3);
    EXPECT_EQ(more.size(), 0) << "nothing asks by itself";
    wheel(table.viewport(), -120);
    EXPECT_EQ(more.size(), 1);
}
