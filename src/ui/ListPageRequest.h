#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

// One page of a paged order list: GET the method with "usercode", "draw" "0", "start" the page number and
// "length" the page size. The answer is read leniently: data that is not an object, or "aaData" that is
// not an array, is an empty page; rows that are not objects are skipped; a missing "iTotalRecords" is 0.
// Both callbacks are bound to the context and dropped when it is gone.
class ListPageRequest
{
public:
    using Answer = std::function<void(const QList<QJsonObject>& rows, qint64 total)>;
    using Failure = std::function<void(const QString& explain)>;

    // The server takes at most this many rows a request.
    static constexpr int kMaxLength = 1000;

    static void request(const QString& method, int page, int pagesize, QObject* context, Answer answer, Failure failed);
    // The first `length` rows of the list in one answer (with the total of the last piece), asked for in
    // pieces of at most kMaxLength rows one after the other; the first failure ends it.
    static void requestFirstRows(const QString& method, int length, QObject* context, Answer answer, Failure failed);
    static void readPage(const QJsonValue& data, QList<QJsonObject>& rows, qint64& total);
};
