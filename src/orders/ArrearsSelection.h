#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "parking/ArrearsModel.h"

class LMGetFreePayPass;

// The arrears rows of a payment page and what the driver ticked: the ticks, the select-all state, the
// total in fen, the ids and the body of the payment. Both arrears pages share it; it knows no widgets.
class ArrearsSelection
{
public:
    // A new list: every row unticked.
    void setRows(QList<ArrearsModel> rows);
    void clear() { setRows({}); }
    const QList<ArrearsModel>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    const ArrearsModel& row(int index) const { return m_rows.at(index); }

    // The rows of these order ids leave (they were paid); the others keep their order and their ticks. The
    // positions of the rows that stay, in the new list, by their old position.
    QHash<int, int> removeOrders(const QStringList& orderIds);

    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    void toggle(int index) { setSelected(index, !isSelected(index)); }
    void setAllSelected(bool selected);
    // Select-all shows ticked: at least one row and none unticked.
    bool allSelected() const;
    bool hasSelection() const;

    // The ticked rows' amounts, each rounded to the fen; a null amount counts 0.
    qint64 totalFen() const;
    // "###,##0.00;" of the total: "1,012.50".
    QString totalText() const;
    // The ticked rows' order ids in list order, joined by ",".
    QString orderIds() const;
    // Pays without the password when the password-free state allows the total.
    bool passesWithoutPassword(const LMGetFreePayPass& state) const;

    // The body of "/payment/arrearpayment". Own arrears: "usercode" is the last row's, "arresrstype" and
    // "type" "1". Another's: "usercode" is the searched code of the last row, "type" "2" for a plate
    // search and "1" for a phone search, "arresrstype" "0".
    enum class Payer { Own, Proxy };
    QJsonObject paymentBody(Payer payer, const QString& account, const QString& password) const;

private:
    QList<ArrearsModel> m_rows;
    int m_ticked = 0;
};
