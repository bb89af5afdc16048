/*
 * Formats the clock label with strftime from fixed tables of date and time formats, and computes
 * the bit-rate label from the bytes counted between timer steps. NextBitRateText keeps its state
 * in the caller's tick and rates, and shows each rate as the mean of this step's and the previous
 * step's.
 */
#include "services/ViewTimerTexts.h"

#include <ctime>

namespace {

const char* const kDateFormats[12] = {
    "%Y-%m-%d", "%m-%d-%Y", "%d-%m-%Y", "%Y/%m/%d", "%m/%d/%Y", "%d/%m/%Y",
    "%Y-%b-%d", "%b-%d-%Y", "%d-%b-%Y", "%Y/%b/%d", "%b/%d/%Y", "%d/%b/%Y",
};
const char* const kTimeFormats[3] = {"%I:%M:%S %p", "%p %I:%M:%S", "%H:%M:%S"};

QString Format(const std::tm& t, const char* format)
{
    char text[64] = {};
    // %b and %p follow the C library's current locale; a result that does not fit leaves the
    // zeroed buffer empty.
    std::strftime(text, sizeof text, format, &t);
    return QString::fromLatin1(text);
}

// Kilobits per second of bytes over ms milliseconds; 0 for no time.
DWORD Kbps(std::int64_t bytes, DWORD ms)
{
    // Bytes times eight over milliseconds is kilobits per second: 250000 bytes in 1000 ms gives
    // 2000.
    return ms ? DWORD(std::uint64_t(bytes) * 8 / ms) : 0;
}

DWORD Mean(DWORD a, DWORD b)
{
    // Summed in 64 bits so two large rates cannot wrap.
    return DWORD((std::uint64_t(a) + b) / 2);
}

std::tm BrokenDown(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime tm = now.time();
    std::tm t{};
    t.tm_year = d.year() - 1900;
    t.tm_mon = d.month() - 1;
    t.tm_mday = d.day();
    // Qt numbers Monday 1 to Sunday 7; modulo 7 makes Sunday tm's 0.
    t.tm_wday = d.dayOfWeek() % 7;
    t.tm_yday = d.dayOfYear() - 1;
    t.tm_hour = tm.hour();
    t.tm_min = tm.minute();
    t.tm_sec = tm.second();
    return t;
}

}  // namespace

QString FormatClockDate(const QDateTime& now, int dateFormat)
{
    return Format(BrokenDown(now), kDateFormats[dateFormat >= 0 && dateFormat < 12 ? dateFormat : 0]);
}

QString FormatClockTime(const QDateTime& now, int timeFormat)
{
    return Format(BrokenDown(now), kTimeFormats[timeFormat >= 0 && timeFormat < 3 ? timeFormat : 0]);
}

QString FormatClockText(const QDateTime& now, int dateFormat, int timeFormat)
{
    return FormatClockDate(now, dateFormat) + QLatin1Char(' ') + FormatClockTime(now, timeFormat);
}

QString NextBitRateText(DWORD& tick, DWORD rates[2], DWORD now, std::int64_t totalBytes, std::int64_t selectedBytes)
{
    // A tick of 0 starts measuring: the time is recorded and the text is empty, so the first label
    // comes on the next call.
    if (tick == 0) {
        tick = now;
        rates[0] = rates[1] = 0;
        return QString();
    }
    const DWORD elapsed = now - tick;
    const DWORD total = Kbps(totalBytes, elapsed);
    DWORD selected = selectedBytes < 0 ? 0 : Kbps(selectedBytes, elapsed);
    // A zero previous rate takes the current one, so the first shown value is not halved.
    if (rates[0] == 0)
        rates[0] = total;
    if (rates[1] == 0)
        rates[1] = selected;
    const QString text = BitRateText(Mean(rates[0], total), selectedBytes < 0 ? -1 : std::int64_t(Mean(rates[1], selected)));
    // With no selected DVR the stored selected rate stays 0, so a later selection starts fresh.
    if (selectedBytes < 0)
        selected = 0;
    tick = now;
    rates[0] = total;
    rates[1] = selected;
    return text;
}

QString BitRateText(DWORD total, std::int64_t selected)
{
    if (selected < 0)
        return QString::asprintf("%u Kbps", total);
    return QString::asprintf("%u Kbps / %u Kbps", DWORD(selected), total);
}
