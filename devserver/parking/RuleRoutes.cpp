/*
 * Registers the read-only GET that answers one road section by its code. It returns the section's
 * price text and free time as stored, together with the rules Lots::rules gives for that section.
 * An empty or over-long code is a parameter error, and an unknown code is not found.
 */
#include "parking/RuleRoutes.h"

#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "parking/Lots.h"
#include "store/Store.h"

#include <httplib.h>

void RuleRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/charge_rules/berth_section_price",
                   [&store](const RequestParams& params, const auto&, auto& response) {
                       const QString code = params.value(QStringLiteral("berthSectionCode"));
                       // Codes longer than kMaxCodeLength are rejected before any query runs.
                       if (code.isEmpty() || code.size() > kMaxCodeLength)
                           return Envelope::badParams(response);
                       Store::Statement row(store, "SELECT price_text, free_time FROM sections WHERE code = ?");
                       row.bindText(1, code);
                       if (!row.next())
                           return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("路段不存在"));
                       // The answer echoes the requested code as "berthsectioncode", alongside the
                       // stored texts and the rules.
                       const QJsonObject section{{QStringLiteral("berthsectioncode"), code},
                                                 {QStringLiteral("currentPrice"), row.text(0)},
                                                 {QStringLiteral("freeTime"), row.text(1)},
                                                 {QStringLiteral("rules"), Lots::rules(store, code)}};
                       Envelope::success(response, section, QStringLiteral("查询成功"));
                   });
}
