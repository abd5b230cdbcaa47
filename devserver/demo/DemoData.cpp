/*
 * Fills a fresh store with a demo city, four parking sections with their charge rules and berths,
 * and one demo user with an avatar file and a wallet. The data sits in the constant kSections
 * table. seedLots writes the city, then, for each section, its row, its rules in order and its
 * berths through addBerths. install runs seedLots and then seedUser through Store::seedOnce, each
 * under its own key, and stops at the first failure. addMissingBerths runs addBerths again for
 * every section on an existing store.
 */
#include "demo/DemoData.h"

#include "accounts/Users.h"
#include "files/Files.h"
#include "money/Accounts.h"
#include "store/Store.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace {

// One time band of a section's tariff, with amounts in fen; seedLots writes a negative maxFen as
// NULL.
struct Rule
{
    const char* name;
    const char* districttype;
    int hourFen;
    int firstHourFen;
    int maxFen; // -1: no cap
    const char* start;
    const char* end;
};

// One berth of a section; addBerths writes either negative minute count as NULL.
struct Berth
{
    const char* code;
    int enteredMinutesAgo; // -1: empty
    int paidMinutes;       // -1: no paid stay
};

// A lot of the demo city; its place in kSections becomes its ord, and its rules' order within it
// becomes theirs.
struct Section
{
    const char* code;
    const char* name;
    const char* address;
    // Added to the centre: CL0001 lies at 30.2741 + 0.0020, written as "30.276100".
    double dLat;
    double dLng;
    const char* price;
    const char* freeTime;
    std::vector<Rule> rules;
    std::vector<Berth> berths;
};

// The demo city's centre; the lots lie within a kilometre of it.
constexpr double kCentreLat = 30.2741;
constexpr double kCentreLng = 120.1551;

// clang-format off
const Section kSections[] = {
    {"CL0001", "澄岚中心广场停车场", "中心大道88号", 0.0020, 0.0015, "3元", "15",
     {{"日间", "1", 300, 500, 3000, "08:00:00", "19:59:59"},
      {"夜间", "0", 100, 100, 500, "20:00:00", "23:59:59"},
      {"凌晨免费", "0", 0, 0, 0, "00:00:00", "07:59:59"}},
     {{"100101", 25, -1}, {"100102", 130, 180}, {"100103", 5, -1}, {"100104", 10, -1}, {"100105", 20, -1},
      {"100106", 300, 120}, {"100107", -1, -1}, {"100108", -1, -1}}},
    {"CL0002", "滨江路路侧停车", "滨江路12号", -0.0035, 0.0040, "2元", "15",
     {{"日间", "0", 200, 200, 2000, "07:30:00", "21:59:59"},
      {"夜间免费", "0", 0, 0, 0, "22:00:00", "23:59:59"},
      {"凌晨免费", "0", 0, 0, 0, "00:00:00", "07:29:59"}},
     {{"100201", 45, -1}, {"100202", 8, -1}, {"100203", 90, 120}, {"100204", 30, -1}, {"100205", 5, -1}}},
    {"CL0003", "文化街停车场", "文化街6号", 0.0050, -0.0030, "4元", "0",
     {{"全天", "1", 400, 600, -1, "00:00:00", "23:59:59"}},
     {{"100301", 60, -1}, {"100302", -1, -1}, {"100303", 20, 60}, {"100304", -1, -1}, {"100305", 5, -1},
      {"100306", 240, -1}}},
    {"CL0004", "人民医院停车场", "健康路1号", -0.0060, -0.0055, "1.5元", "30",
     {{"日间", "0", 150, 150, 1200, "06:00:00", "21:59:59"},
      {"夜间", "0", 100, 100, 300, "22:00:00", "23:59:59"},
      {"凌晨", "0", 100, 100, 300, "00:00:00", "05:59:59"}},
     {{"100401", 15, -1}, {"100402", 12, -1}, {"100403", 200, 240}, {"100404", 40, -1}}},
};
// clang-format on

// Our own avatar: a head and shoulders in white on the app's blue disc.
QByteArray drawAvatar()
{
    // Filled transparent first, so the corners outside the disc stay transparent in the PNG.
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block, so it has finished with the image before save reads
        // it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath disc;
        disc.addEllipse(QRectF(0, 0, 120, 120));
        painter.fillPath(disc, QColor(0x2d, 0xa6, 0xec));
        // Clipped to the disc, so the shoulders' ellipse, which reaches down to y = 154, is cut at
        // the disc's edge.
        painter.setClipPath(disc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(38, 22, 44, 44));
        painter.drawEllipse(QRectF(18, 74, 84, 80));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save leaves the bytes empty, which seedUser counts as failure.
    image.save(&buffer, "PNG");
    return bytes;
}

// The section's demo berths that the store lacks, when it has the section.
bool addBerths(Store& store, const Section& section)
{
    for (const Berth& berth : section.berths) {
        // ?2 is bound once and used twice: the SELECT yields no row when the store lacks the
        // section, and OR IGNORE skips a row that conflicts with one already present.
        Store::Statement write(store, "INSERT OR IGNORE INTO berths(code, section_code, entered_minutes_ago,"
                                      " paid_minutes) SELECT ?1, ?2, ?3, ?4 WHERE EXISTS"
                                      " (SELECT 1 FROM sections WHERE code = ?2)");
        write.bindText(1, QString::fromUtf8(berth.code)).bindText(2, QString::fromUtf8(section.code));
        if (berth.enteredMinutesAgo < 0)
            write.bindNull(3);
        else
            write.bindInt(3, berth.enteredMinutesAgo);
        if (berth.paidMinutes < 0)
            write.bindNull(4);
        else
            write.bindInt(4, berth.paidMinutes);
        // The first failing berth stops the loop and the whole call.
        if (!write.run())
            return false;
    }
    return true;
}

bool seedLots(Store& store)
{
    Store::Statement city(store, "INSERT INTO city(name, lat, lng) VALUES (?, ?, ?)");
    city.bindText(1, QStringLiteral("澄岚市"));
    // Coordinates are bound as text with six decimals.
    city.bindText(2, QString::number(kCentreLat, 'f', 6)).bindText(3, QString::number(kCentreLng, 'f', 6));
    if (!city.run())
        return false;
    int sectionOrder = 0;
    for (const Section& section : kSections) {
        Store::Statement insert(store, "INSERT INTO sections(code, name, address, lat, lng, price_text, free_time, ord)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bindText(1, QString::fromUtf8(section.code)).bindText(2, QString::fromUtf8(section.name));
        insert.bindText(3, QString::fromUtf8(section.address));
        insert.bindText(4, QString::number(kCentreLat + section.dLat, 'f', 6));
        insert.bindText(5, QString::number(kCentreLng + section.dLng, 'f', 6));
        insert.bindText(6, QString::fromUtf8(section.price)).bindText(7, QString::fromUtf8(section.freeTime));
        // Runs 0 to 3 in kSections order.
        insert.bindInt(8, sectionOrder++);
        if (!insert.run())
            return false;
        int ruleOrder = 0;
        for (const Rule& rule : section.rules) {
            Store::Statement write(store, "INSERT INTO charge_rules(section_code, ord, name, districttype, hourfee_fen,"
                                          " firsthourfee_fen, maxfee_fen, start_time, end_time)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Restarts at 0 for each section.
            write.bindText(1, QString::fromUtf8(section.code)).bindInt(2, ruleOrder++);
            write.bindText(3, QString::fromUtf8(rule.name)).bindText(4, QString::fromUtf8(rule.districttype));
            write.bindInt(5, rule.hourFen).bindInt(6, rule.firstHourFen);
            // A negative cap means none: CL0003's all-day rule is written with a NULL cap.
            if (rule.maxFen < 0)
                write.bindNull(7);
            else
                write.bindInt(7, rule.maxFen);
            write.bindText(8, QString::fromUtf8(rule.start)).bindText(9, QString::fromUtf8(rule.end));
            if (!write.run())
                return false;
        }
        if (!addBerths(store, section))
            return false;
    }
    return true;
}

bool seedUser(Store& store)
{
    // The user row names the avatar before the file exists; it comes first so that Files::put,
    // which spares the file the user row names as userpic when it prunes the owner's files, keeps
    // it.
    if (!Users::create(store, DemoData::kUser, DemoData::kPassword, 10001, DemoData::kNickname, DemoData::kAvatarName))
        return false;
    const QByteArray avatar = drawAvatar();
    if (avatar.isEmpty() ||
        !Files::put(store, DemoData::kAvatarName, Files::File{avatar, QStringLiteral("image/png"), DemoData::kUser}))
        return false;
    Accounts::Wallet wallet;
    // All amounts in fen.
    wallet.balanceFen = 8850;
    wallet.passwordFree = true;
    wallet.passwordFreeLimitFen = 2000;
    // Quick park's automatic payment pays from the wallet, as its page promises.
    wallet.autoDeduct = true;
    return Accounts::setWallet(store, DemoData::kUser, wallet);
}

} // namespace

bool DemoData::addMissingBerths(Store& store)
{
    // Each section is tried in turn, and the first failure stops the loop.
    for (const Section& section : kSections) {
        if (!addBerths(store, section))
            return false;
    }
    return true;
}

bool DemoData::install(Store& store)
{
    // The user is seeded only when the lots succeed.
    return store.seedOnce(QStringLiteral("demo-lots"), seedLots) &&
           store.seedOnce(QStringLiteral("demo-user"), seedUser);
}
