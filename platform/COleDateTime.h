// A moment as days since 1899-12-30 00:00 in local time (the fraction is the
// time of day), the form in which dates are held in memory and stored as REAL.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(double days) : m_dt(days) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static COleDateTime GetCurrentTime();
    static COleDateTime FromQDateTime(const QDateTime& local);

    // Local date and time of this value, to the millisecond. Invalid for an
    // invalid or null value.
    QDateTime ToQDateTime() const;
    QDate ToQDate() const;
    QTime ToQTime() const;

    // Each returns 0 and leaves the status invalid when the parts do not form
    // a real date (years 100-9999) and time.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    // Parts of the value, rounded to the nearest second; -1 when not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday
    int GetDayOfYear() const;  // 1 = 1 January

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    double Value() const { return m_dt; }
    operator double() const { return m_dt; }

    COleDateTime operator+(double days) const;
    COleDateTime operator-(double days) const;
    double operator-(const COleDateTime& other) const;  // days between

    bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }
    bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }
    bool operator<=(const COleDateTime& o) const { return m_dt <= o.m_dt; }
    bool operator>(const COleDateTime& o) const { return m_dt > o.m_dt; }
    bool operator>=(const COleDateTime& o) const { return m_dt >= o.m_dt; }

    double m_dt = 0.0;

private:
    bool BreakDown(QDate* date, int* secondsOfDay) const;
    DateTimeStatus m_status = valid;
};
