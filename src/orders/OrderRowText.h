#pragma once

#include <QJsonValue>
#include <QString>

// The figures of the parking lists' rows, read and written exactly and without the locale.
namespace OrderRowText {

// Minutes as hours with two decimals (90 gives "1.50"); "0" for none, zero or less.
QString hours(const QJsonValue& minutes);
// A yuan amount with two decimals; "0.00" for none.
QString yuan(const QJsonValue& amount);

} // namespace OrderRowText
