// Timestamps are local time: read and written with the wall-clock fields as stored and the
// offset the zone's rules give them, also when the zone is named by its file the way
// pinLocalTimeZone() names it.

#include "platform/fb/dataset.h"
#include "platform/fb/local_zone.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using qv::fb::DataSet;
using qv::fb::Transaction;

// Sets TZ (or unsets it) for one scope and puts the previous value back.
class ScopedTz {
public:
    explicit ScopedTz(const char* value)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        set(value);
    }
    ~ScopedTz() { set(m_old ? m_old->c_str() : nullptr); }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    static void set(const char* value)
    {
        if (value)
            ::setenv("TZ", value, 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> m_old;
};

struct ZoneCase {
    const char* zone;  // TZ as set
    const char* literal;
    QDate date;
    QTime time;
    int offsetMinutes;  // east of UTC
};

// Around the changes of daylight saving time, on both sides of each.
const ZoneCase kCases[] = {
    {":/usr/share/zoneinfo/America/Sao_Paulo", "2018-11-03 23:30:00", {2018, 11, 3}, {23, 30}, -180},
    {":/usr/share/zoneinfo/America/Sao_Paulo", "2018-11-04 01:30:00", {2018, 11, 4}, {1, 30}, -120},
    {":/usr/share/zoneinfo/America/Sao_Paulo", "2019-02-16 22:15:10", {2019, 2, 16}, {22, 15, 10}, -120},
    {":/usr/share/zoneinfo/America/Sao_Paulo", "2019-02-17 00:30:00", {2019, 2, 17}, {0, 30}, -180},
    {":/usr/share/zoneinfo/America/Sao_Paulo", "2024-01-15 12:00:00", {2024, 1, 15}, {12, 0}, -180},
    {":/usr/share/zoneinfo/Europe/Berlin", "2024-03-31 01:59:59", {2024, 3, 31}, {1, 59, 59}, 60},
    {":/usr/share/zoneinfo/Europe/Berlin", "2024-03-31 03:00:00", {2024, 3, 31}, {3, 0}, 120},
    {":/usr/share/zoneinfo/Europe/Berlin", "2024-10-27 01:30:00", {2024, 10, 27}, {1, 30}, 120},
    {":/usr/share/zoneinfo/Europe/Berlin", "2024-10-27 03:30:00", {2024, 10, 27}, {3, 30}, 60},
    {"America/Sao_Paulo", "2018-12-24 18:00:00", {2018, 12, 24}, {18, 0}, -120},
    {"America/Sao_Paulo", "2018-06-24 18:00:00", {2018, 6, 24}, {18, 0}, -180},
};

TEST(LocalZone, TimestampsFollowTheRulesOfTheZoneAcrossDaylightSaving)
{
    qv::test::TempDatabase tmp;
    for (const ZoneCase& c : kCases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.literal);
        const ScopedTz zone(c.zone);
        const QDateTime wall(c.date, c.time);
        ASSERT_EQ(c.offsetMinutes * 60, wall.offsetFromUtc());

        Transaction tr(tmp.database());
        DataSet ds(tr);
        // The literal is decoded only; the parameter is encoded and decoded again.
        ds.setSelectSql(QStringLiteral("select timestamp '%1' as LIDO, cast(:V as timestamp) as ECO "
                                       "from RDB$DATABASE")
                            .arg(QLatin1String(c.literal)));
        ds.setParam(QStringLiteral("V"), wall);
        ds.open();
        for (const char* campo : {"LIDO", "ECO"}) {
            SCOPED_TRACE(campo);
            const QDateTime lido = ds.fieldByName(QLatin1String(campo)).asDateTime();
            EXPECT_EQ(c.date, lido.date());
            EXPECT_EQ(c.time, lido.time());
            EXPECT_EQ(c.offsetMinutes * 60, lido.offsetFromUtc());
            EXPECT_EQ(wall.toMSecsSinceEpoch(), lido.toMSecsSinceEpoch());
        }
    }
}

TEST(LocalZone, PinningKeepsAConfiguredZoneAndNamesTheSystemFileOtherwise)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {nullptr, ":/etc/localtime"},
        {"America/Sao_Paulo", "America/Sao_Paulo"},
        {":/usr/share/zoneinfo/Europe/Berlin", ":/usr/share/zoneinfo/Europe/Berlin"},
        {"", ""},  // empty means UTC to the C library
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "(unset)");
        const ScopedTz zone(c.before);
        qv::fb::pinLocalTimeZone();
        const char* now = std::getenv("TZ");
        ASSERT_NE(nullptr, now);
        EXPECT_STREQ(c.after, now);
    }
}

}  // namespace
