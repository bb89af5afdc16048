/*
 * Stores days since 1899-12-30 with the time of day as a fraction, in a signed form whose fraction
 * counts forward from midnight even below zero. ToLinear and FromLinear map that form to a plain
 * number line, where arithmetic and splitting into date, hour, minute and second are done.
 */
#include "platform/COleDateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);

// Days and day fraction to a signed linear value: below zero the fraction
// still counts forward from midnight (-1.25 is 1899-12-29 06:00).
double ToLinear(double dt)
{
    if (dt >= 0)
        return dt;
    // For -1.25, ceil gives -1, and -1 + (-1 + 1.25) gives -0.75, which floor splits into day -1
    // and 6 hours.
    const double whole = std::ceil(dt);
    return whole + (whole - dt);
}

double FromLinear(double lin)
{
    if (lin >= 0)
        return lin;
    const double whole = std::floor(lin);
    const double frac = lin - whole;
    // For -0.75, floor gives -1 and the fraction is 0.25, so the stored value is -1.25; a whole
    // -2.0 stays -2.
    return frac == 0 ? whole : whole - frac;
}

double Make(const QDate& date, int secondsOfDay, int msec)
{
    const double days = static_cast<double>(kEpoch.daysTo(date));
    // For example, 1900-01-01 12:00 gives 2 days plus 43200/86400, that is 2.5.
    return FromLinear(days + (secondsOfDay + msec / 1000.0) / 86400.0);
}
}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

COleDateTime COleDateTime::FromQDateTime(const QDateTime& local)
{
    COleDateTime result;
    if (!local.isValid()) {
        result.m_status = invalid;
        return result;
    }
    const QDateTime l = local.toLocalTime();
    const QTime t = l.time();
    result.m_dt = Make(l.date(), t.hour() * 3600 + t.minute() * 60 + t.second(), t.msec());
    return result;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    // Only years 100 to 9999 with a real calendar date are accepted; otherwise the value becomes
    // 0, is marked invalid, and 0 is returned.
    if (year < 100 || year > 9999 || !date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_dt = 0;
        m_status = invalid;
        return 0;
    }
    m_dt = Make(date, hour * 3600 + minute * 60 + second, 0);
    m_status = valid;
    return 1;
}

bool COleDateTime::BreakDown(QDate* date, int* secondsOfDay) const
{
    if (m_status != valid || !std::isfinite(m_dt))
        return false;
    const double lin = ToLinear(m_dt);
    // Round to the nearest second, as the date parts are whole seconds.
    const double totalSeconds = std::floor(lin * 86400.0 + 0.5);
    // Floor keeps the seconds of the day in 0..86399 for negative days too. For example, 1.5 gives
    // 129600 seconds, which is day 1 (1899-12-31) at 43200, noon.
    const double days = std::floor(totalSeconds / 86400.0);
    *secondsOfDay = static_cast<int>(totalSeconds - days * 86400.0);
    *date = kEpoch.addDays(static_cast<qint64>(days));
    return date->isValid();
}

QDateTime COleDateTime::ToQDateTime() const
{
    if (m_status != valid || !std::isfinite(m_dt))
        return {};
    const double lin = ToLinear(m_dt);
    const double totalMs = std::floor(lin * 86400000.0 + 0.5);
    const double days = std::floor(totalMs / 86400000.0);
    const int msOfDay = static_cast<int>(totalMs - days * 86400000.0);
    const QDate date = kEpoch.addDays(static_cast<qint64>(days));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msOfDay));
}

QDate COleDateTime::ToQDate() const
{
    QDate d;
    int s = 0;
    return BreakDown(&d, &s) ? d : QDate();
}

QTime COleDateTime::ToQTime() const
{
    QDate d;
    int s = 0;
    return BreakDown(&d, &s) ? QTime::fromMSecsSinceStartOfDay(s * 1000) : QTime();
}

// Each getter returns -1 when BreakDown fails: an invalid status, a non-finite value or a date out
// of range.
#define KUV_OLE_PART(name, expr)                 \
    int COleDateTime::name() const               \
    {                                            \
        QDate d;                                 \
        int s = 0;                               \
        return BreakDown(&d, &s) ? (expr) : -1;  \
    }
// In GetDayOfWeek, Qt's Monday 1 to Sunday 7 becomes Sunday 1, Monday 2 and Saturday 7 through % 7
// + 1.
KUV_OLE_PART(GetYear, d.year())
KUV_OLE_PART(GetMonth, d.month())
KUV_OLE_PART(GetDay, d.day())
KUV_OLE_PART(GetHour, s / 3600)
KUV_OLE_PART(GetMinute, (s / 60) % 60)
KUV_OLE_PART(GetSecond, s % 60)
KUV_OLE_PART(GetDayOfWeek, d.dayOfWeek() % 7 + 1)
KUV_OLE_PART(GetDayOfYear, d.dayOfYear())
#undef KUV_OLE_PART

COleDateTime COleDateTime::operator+(double days) const
{
    // The shift is done on the linear line and stored back in signed form; the status is copied,
    // so an invalid value stays invalid.
    COleDateTime r(FromLinear(ToLinear(m_dt) + days));
    r.m_status = m_status;
    return r;
}

COleDateTime COleDateTime::operator-(double days) const
{
    return *this + (-days);
}

double COleDateTime::operator-(const COleDateTime& other) const
{
    // Gives the difference in days on the linear line; status is not checked.
    return ToLinear(m_dt) - ToLinear(other.m_dt);
}
