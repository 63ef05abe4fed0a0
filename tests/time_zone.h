#pragma once
// Runs a test in a time zone of its choice (the process's TZ, restored when the scope ends), for the
// days the clocks change.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <ctime>

namespace galvtest {

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

    // The local clock has summer time (the zone's data is installed): winter and summer offsets differ.
    static bool HasSummerTime() {
        return QDateTime(QDate(2025, 1, 15), QTime(12, 0)).offsetFromUtc() !=
               QDateTime(QDate(2025, 7, 15), QTime(12, 0)).offsetFromUtc();
    }

private:
    bool had_;
    QByteArray old_;
};

// Central Europe: clocks go forward at 02:00 on 30 March 2025 and back at 03:00 on 26 October 2025.
inline constexpr const char* kSummerTimeZone = "Europe/Bratislava";

}  // namespace galvtest
