/*
 * Keeps the arrears rows of a payment page together with a running count of ticked rows. Every
 * method that ticks, unticks, replaces or removes rows keeps that count equal to the number of
 * selected rows, which allSelected and hasSelection rely on. The total, the comma-joined ids and
 * the payment body are derived from the ticked rows at the time of the call, with amounts added in
 * fen through Money.
 */
#include "orders/ArrearsSelection.h"

#include "services/Money.h"
#include "services/ValueText.h"
#include "wallet/LMGetFreePayPass.h"

void ArrearsSelection::setRows(QList<ArrearsModel> rows)
{
    m_rows = std::move(rows);
    for (ArrearsModel& row : m_rows)
        row.setIsSelected(false);
    // A new list starts with no ticks, so the count restarts at 0.
    m_ticked = 0;
}

QHash<int, int> ArrearsSelection::removeOrders(const QStringList& orderIds)
{
    QHash<int, int> kept;
    QList<ArrearsModel> rows;
    // The count is rebuilt from the rows that stay, because the removed rows may have been ticked.
    m_ticked = 0;
    for (int i = 0; i < count(); ++i) {
        const ArrearsModel& row = m_rows.at(i);
        if (orderIds.contains(ValueText::text(row.arrearsorderid)))
            continue;
        // For example, with rows A, B and C, removing B gives {0: 0, 2: 1}.
        kept.insert(i, int(rows.size()));
        m_ticked += row.isSelected ? 1 : 0;
        rows.append(row);
    }
    m_rows = std::move(rows);
    return kept;
}

bool ArrearsSelection::isSelected(int index) const
{
    return index >= 0 && index < count() && m_rows.at(index).isSelected;
}

void ArrearsSelection::setSelected(int index, bool selected)
{
    // An out-of-range index or an unchanged tick returns early, so the count moves only on a real
    // change.
    if (index < 0 || index >= count() || m_rows.at(index).isSelected == selected)
        return;
    m_rows[index].setIsSelected(selected);
    m_ticked += selected ? 1 : -1;
}

void ArrearsSelection::setAllSelected(bool selected)
{
    for (ArrearsModel& row : m_rows)
        row.setIsSelected(selected);
    // After a select-all the count equals the row count; deselecting all sets it to 0.
    m_ticked = selected ? count() : 0;
}

bool ArrearsSelection::allSelected() const
{
    // An empty list never shows as all selected, even though its count of 0 equals its size.
    return count() > 0 && m_ticked == count();
}

bool ArrearsSelection::hasSelection() const
{
    return m_ticked > 0;
}

qint64 ArrearsSelection::totalFen() const
{
    qint64 total = 0;
    // Each ticked amount is first rounded to fen and then added through Money::add, so the total
    // is an integer number of fen.
    for (const ArrearsModel& row : m_rows) {
        if (row.isSelected)
            total = Money::add(total, Money::fen(row.arrearprice));
    }
    return total;
}

QString ArrearsSelection::totalText() const
{
    return Money::groupedText(totalFen());
}

QString ArrearsSelection::orderIds() const
{
    QStringList ids;
    for (const ArrearsModel& row : m_rows) {
        if (row.isSelected)
            ids.append(ValueText::text(row.arrearsorderid));
    }
    return ids.join(QLatin1Char(','));
}

bool ArrearsSelection::passesWithoutPassword(const LMGetFreePayPass& state) const
{
    return state.allowsWithoutPassword(totalFen());
}

QJsonObject ArrearsSelection::paymentBody(Payer payer, const QString& account, const QString& password) const
{
    QString usercode;
    QString type = QStringLiteral("1");
    // Without rows, usercode stays empty and type stays "1".
    if (!m_rows.isEmpty()) {
        const ArrearsModel& last = m_rows.constLast();
        if (payer == Payer::Own) {
            usercode = ValueText::text(last.usercode);
        } else {
            usercode = last.code;
            // For another person's arrears, the last row's plate flag decides between "2" and "1".
            type = last.isPlate ? QStringLiteral("2") : QStringLiteral("1");
        }
    }
    return QJsonObject{{QStringLiteral("userphone"), account},
                       {QStringLiteral("usercode"), usercode},
                       {QStringLiteral("arresrstype"), payer == Payer::Own ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("arrearsorderids"), orderIds()},
                       {QStringLiteral("price"), totalText()},
                       {QStringLiteral("paypassword"), password}};
}
