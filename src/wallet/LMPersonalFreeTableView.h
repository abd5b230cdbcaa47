#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>

#include "wallet/LMPersonalFreeCell.h"

class QLabel;

// The grouped table of the password-free screen: section 0 is the switch row; while the switch is on,
// section 1 lists the offered limits under "选择免密金额" and section 2 holds the custom-amount row under
// "自定义免密金额" with the "确定" button in its footer. The switch row, the custom row and the button
// are made once and kept across reloads; the limit rows are made anew by each reload.
class LMPersonalFreeTableView : public QScrollArea
{
    Q_OBJECT
public:
    // f is the width factor: rows are 48f high, headers 30f, the last footer 60f.
    LMPersonalFreeTableView(double f, QWidget* parent = nullptr);

    LMPersonalFreeCell* switchCell() const { return m_switchCell; }
    LMPersonalFreeCell* customCell() const { return m_customCell; }
    QPushButton* doneButton() const { return m_doneButton; }

    // Shows one section while off, three while on, with one limit row per text, ticked as given.
    void reloadData(bool on, const QStringList& choiceTexts, const QList<bool>& ticks);
    int numberOfSections() const { return m_on ? 3 : 1; }
    int numberOfRowsInSection(int section) const;
    // The row's cell while the table shows it, else null.
    LMPersonalFreeCell* cellForRow(int section, int row) const;
    // Scrolls the row whose cell holds the widget to the middle of the table; nothing when none does.
    void scrollToRowHolding(QWidget* widget);

signals:
    void didSelectRow(int section, int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* makeHeader(const QString& text);
    void layoutRows();

    double m_f = 1;
    bool m_on = false;
    QWidget* m_content = nullptr;
    QPointer<LMPersonalFreeCell> m_switchCell;
    QPointer<LMPersonalFreeCell> m_customCell;
    QPointer<QPushButton> m_doneButton;
    QPointer<QLabel> m_choiceHeader;
    QPointer<QLabel> m_customHeader;
    QList<QPointer<LMPersonalFreeCell>> m_choiceCells;
};
