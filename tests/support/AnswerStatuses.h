#pragma once

// HTTP statuses a server may answer with. The app never looks at the status, only at the body, so
// tables of answers run over all of them: the 2xx that Qt passes, a redirect without a location, and
// the 4xx and 5xx that Qt turns into errors of many different kinds.
namespace testsupport {

inline constexpr int kAnswerStatuses[] = {200, 201, 204, 301, 400, 401, 403, 404, 418, 429, 500, 502, 503};

} // namespace testsupport
