/*
 * Converts between channel bit masks and comma-separated range text. MaskToRangeText scans the
 * mask for runs of set bits. RangeTextToMask checks the characters, reads each token with
 * ReadNumber, and sets the matching bits, clipped to the range.
 */
#include "controls/ChannelMaskText.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// The number of a token of digits; a number too long for 64 bits reads as
// the largest one (outside every range).
qint64 ReadNumber(const QString& digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // A quarter of the maximum keeps the later subtraction of first from overflowing while staying
    // above every bit index.
    return ok ? value : std::numeric_limits<qint64>::max() / 4;
}

}  // namespace

QString MaskToRangeText(int first, DWORD all, DWORD mask)
{
    if (mask == all)
        return QStringLiteral("*");
    QString text;
    int runStart = -1;
    // Bit 32 counts as clear, so a run that reaches bit 31 still gets closed; for example, first 1
    // and mask 0x2F give "1-4,6".
    for (int bit = 0; bit <= 32; ++bit) {
        const bool set = bit < 32 && ((mask >> bit) & 1u);
        if (set && runStart < 0) {
            runStart = bit;
        } else if (!set && runStart >= 0) {
            const qint64 from = qint64{first} + runStart, to = qint64{first} + bit - 1;
            text += from == to ? QStringLiteral("%1,").arg(from) : QStringLiteral("%1-%2,").arg(from).arg(to);
            runStart = -1;
        }
    }
    while (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

DWORD RangeTextToMask(int first, int last, DWORD all, const QString& text)
{
    if (text.isEmpty())
        return 0;
    if (text.front() == QLatin1Char('*'))
        return all;
    for (const QChar c : text) {
        if (c != QLatin1Char(',') && c != QLatin1Char('-') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return 0;
    }
    // Bit indexes 0 .. top belong to the range.
    const qint64 top = std::min<qint64>(qint64{last} - first, 31);
    // When last is below first, no bit belongs to the range.
    if (top < 0)
        return 0;
    std::uint64_t bits = 0;
    const auto setBits = [&](qint64 lo, qint64 hi) {
        lo = std::max<qint64>(lo, 0);
        hi = std::min(hi, top);
        for (qint64 i = lo; i <= hi; ++i)
            bits |= std::uint64_t{1} << i;
    };
    for (const QString& token : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype dash = token.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            const qint64 index = ReadNumber(token) - first;
            if (index >= 0 && index <= top)
                bits |= std::uint64_t{1} << index;
            continue;
        }
        const QString a = token.left(dash), b = token.mid(dash + 1);
        // Tokens such as "5-", "-5" and "1-2-3" are skipped.
        if (a.isEmpty() || b.isEmpty() || b.contains(QLatin1Char('-')))
            continue;
        const qint64 ia = ReadNumber(a) - first, ib = ReadNumber(b) - first;
        // Either order works: with first 1, "4-2" gives indexes 1 to 3, mask 0xE; setBits clips
        // the run to 0..top.
        setBits(std::min(ia, ib), std::max(ia, ib));
    }
    return static_cast<DWORD>(bits) & all;
}
