/*
 * Sends one GET per page with the account and page fields, turns each answer into its object rows
 * and total, and hands them to the caller's callback. requestFirstRows chains such requests one
 * after the other, each started from the previous answer, and carries the rows gathered so far by
 * value.
 */
#include "ui/ListPageRequest.h"

#include <QJsonObject>

#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/ValueText.h"

void ListPageRequest::readPage(const QJsonValue& data, QList<QJsonObject>& rows, qint64& total)
{
    rows.clear();
    const QJsonObject object = data.toObject();
    for (const QJsonValue& row : object.value(QStringLiteral("aaData")).toArray()) {
        if (row.isObject())
            rows.append(row.toObject());
    }
    total = ValueText::integerValue(object.value(QStringLiteral("iTotalRecords")));
}

void ListPageRequest::request(const QString& method, int page, int pagesize, QObject* context, Answer answer,
                              Failure failed)
{
    const QJsonObject params{{QStringLiteral("usercode"), LMLocalDataGet::shared().account()},
                             {QStringLiteral("draw"), QStringLiteral("0")},
                             {QStringLiteral("start"), QString::number(page)},
                             {QStringLiteral("length"), QString::number(pagesize)}};
    // Only the data reaches readPage; the other two values of the answer are ignored, and a
    // failure passes its text on unchanged.
    LMServerDataRequest::shared().requestWithMethod(
        method, params, LMRequestTypeGET,
        [answer](const QJsonValue& data, int, const QString&) {
            QList<QJsonObject> rows;
            qint64 total = 0;
            readPage(data, rows, total);
            answer(rows, total);
        },
        [failed](const QString& explain) { failed(explain); }, context);
}

namespace {

// rows is a copy carried into each next piece; a failure goes straight to failed, so the rows
// gathered so far are dropped and answer is not called.
void requestPiece(const QString& method, int piece, int length, QList<QJsonObject> rows, QObject* context,
                  ListPageRequest::Answer answer, ListPageRequest::Failure failed)
{
    const int size = qMin(length, ListPageRequest::kMaxLength);
    ListPageRequest::request(
        method, piece, size, context,
        [=](const QList<QJsonObject>& batch, qint64 total) mutable {
            // With length 2500, size is 1000; piece 2 gives from 2000 and wanted min(500, 1000) =
            // 500, and since 2000 + 1000 is not below 2500, answer gets at most 2500 rows.
            const int from = piece * size;
            const int wanted = qMin(length - from, size);
            rows.append(batch.mid(0, wanted));
            // A short piece, the server's total or the length asked for ends it.
            if (batch.size() >= wanted && from + size < length && total > from + size)
                requestPiece(method, piece + 1, length, rows, context, answer, failed);
            else
                answer(rows, total);
        },
        failed);
}

} // namespace

void ListPageRequest::requestFirstRows(const QString& method, int length, QObject* context, Answer answer,
                                       Failure failed)
{
    requestPiece(method, 0, length, {}, context, std::move(answer), std::move(failed));
}
