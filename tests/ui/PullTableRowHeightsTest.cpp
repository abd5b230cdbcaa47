// Rows of their own heights in the pull list: given all at once, or measured only as they come into view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>

#include "ui/PullTableView.h"

namespace {

class PullTableRowHeightsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.resize(320, 500);
        table.setCellFactory([](QWidget* parent) { return new QLabel(parent); });
        table.setCellConfigurator(
            [](QWidget* cell, int row) { static_cast<QLabel*>(cell)->setText(QString::number(row)); });
        table.show();
    }

    PullTableView table;
};

} // namespace

TEST_F(PullTableRowHeightsTest, GivenHeightsPlaceEveryRow)
{
    table.setRowHeights({100, 30, 200, 50});
    table.reloadData(4);
    EXPECT_EQ(table.rowTop(2), 130);
    EXPECT_EQ(table.heightOfRow(2), 200);
    ASSERT_NE(table.cellForRow(2), nullptr);
    EXPECT_EQ(table.cellForRow(2)->geometry(), QRect(0, 130, 320, 200));
    EXPECT_NE(table.cellForRow(3), nullptr);
    EXPECT_EQ(table.verticalScrollBar()->maximum(), 0) << "380 fit in 500";
}

TEST_F(PullTableRowHeightsTest, LongListsMeasureOnlyWhatComesIntoView)
{
    QList<int> asked;
    // Every third row is tall.
    table.setRowHeightFunction(
        [&asked](int row) {
            asked.append(row);
            return row % 3 == 0 ? 150 : 60;
        },
        60);
    table.reloadData(1000);
    EXPECT_LE(asked.size(), 12) << "only the rows of the first screen";
    EXPECT_EQ(table.rowTop(4), 150 + 60 + 60 + 150);
    ASSERT_NE(table.cellForRow(4), nullptr);
    EXPECT_EQ(table.cellForRow(4)->geometry().top(), 420);
    EXPECT_NE(table.cellForRow(5), nullptr);
    EXPECT_EQ(table.cellForRow(6), nullptr);

    // Scrolled to the end, every row shown was measured, and the last ends where the list ends.
    QScrollBar* bar = table.verticalScrollBar();
    for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step)
        bar->setValue(bar->maximum());
    QWidget* last = table.cellForRow(999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->height(), 150);
    EXPECT_EQ(last->geometry().bottom() + 1, table.viewport()->height());
    EXPECT_LT(asked.size(), 100);

    // A reload measures afresh.
    asked.clear();
    table.reloadData(10);
    EXPECT_FALSE(asked.isEmpty());
}
