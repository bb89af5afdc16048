/*
 * Converts between QString and the chosen 8-bit code page through UTF-32 in host byte order, using
 * iconv. The code page name sits in one mutex-guarded global. Each conversion reads the name once
 * and opens its own Converter, so threads never share iconv state. Path fields use UTF-8 instead
 * and fall back to the code page only when the stored bytes are not valid UTF-8.
 */
#include "platform/CodePage.h"

#include <QDebug>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>

namespace {
const QByteArray kDefaultCodePage = "CP1252";
const QByteArray kFallbackCodePage = "ISO-8859-1";
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Host byte order lets the data of QString::toUcs4 be passed straight in as bytes.
const char* const kUtf32 = "UTF-32LE";
#else
const char* const kUtf32 = "UTF-32BE";
#endif

std::mutex g_mutex;
QByteArray g_codePage = kDefaultCodePage;

// One iconv descriptor, opened per conversion: a descriptor keeps state and
// must never be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsValid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open returns (iconv_t)-1 when it cannot open a conversion.
    bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the input. An input unit that cannot be converted is
    // replaced by `replacement` and skipped (`unit` bytes).
    QByteArray Convert(const char* input, size_t length, size_t unit, const QByteArray& replacement)
    {
        // Starts with 4 bytes per input byte plus 16, so 10 input bytes give 56. That holds
        // single-byte code page text as UTF-32 along with a shift reset, and E2BIG grows the
        // buffer anyway.
        QByteArray out(static_cast<qsizetype>(length * 4 + 16), Qt::Uninitialized);
        char* in = const_cast<char*>(input);
        size_t inLeft = length;
        size_t used = 0;
        auto ensure = [&](size_t extra) {
            if (static_cast<size_t>(out.size()) - used < extra)
                out.resize(static_cast<qsizetype>((used + extra) * 2));
        };
        bool flushing = false;  // input done: write what closes a shift state
        while (true) {
            char* dest = out.data() + used;
            size_t destLeft = static_cast<size_t>(out.size()) - used;
            // Once all input is taken, one more call with null input writes what resets a shift
            // state, and the loop ends after that call.
            const size_t result = flushing ? iconv(m_cd, nullptr, nullptr, &dest, &destLeft)
                                           : iconv(m_cd, &in, &inLeft, &dest, &destLeft);
            const int error = errno;
            // used is updated before any error is handled, so output written before the error is
            // kept.
            used = static_cast<size_t>(dest - out.data());
            if (result != static_cast<size_t>(-1)) {
                if (flushing)
                    break;
                flushing = inLeft == 0;
                continue;
            }
            if (error == E2BIG) {
                // The buffer grows to twice what is needed: with size 56 and 50 bytes used, 6 <
                // 56, so it becomes (50 + 56) * 2 = 212.
                ensure(static_cast<size_t>(out.size()));
                continue;
            }
            // An error while flushing ends the conversion with what was written so far.
            if (flushing)
                break;
            // EILSEQ: a unit the other side cannot hold; EINVAL: the input
            // ends inside a multi-byte sequence.
            ensure(static_cast<size_t>(replacement.size()));
            std::memcpy(out.data() + used, replacement.constData(), static_cast<size_t>(replacement.size()));
            used += static_cast<size_t>(replacement.size());
            // EILSEQ skips one unit (4 bytes of UTF-32 input, 1 byte of code page input), capped
            // by what is left. EINVAL drops the unfinished tail.
            const size_t skip = error == EILSEQ ? std::min(unit, inLeft) : inLeft;
            in += skip;
            inLeft -= skip;
        }
        out.truncate(static_cast<qsizetype>(used));
        return out;
    }

private:
    iconv_t m_cd;
};

bool IsKnownCodePage(const QByteArray& name)
{
    // Both directions are checked because ToCodePage and FromCodePage each open one of them.
    return Converter(name.constData(), kUtf32).IsValid() && Converter(kUtf32, name.constData()).IsValid();
}

QByteArray Utf32(const QList<uint>& codes)
{
    return QByteArray(reinterpret_cast<const char*>(codes.constData()), codes.size() * 4);
}
}  // namespace

void SetCodePage(const QByteArray& name)
{
    // An empty name means the default, and an unknown name gives the fallback. The check opens
    // descriptors outside the lock, because it needs no shared state.
    QByteArray chosen = name.isEmpty() ? kDefaultCodePage : name;
    if (!IsKnownCodePage(chosen)) {
        qWarning("Unknown code page \"%s\"; using %s", chosen.constData(), kFallbackCodePage.constData());
        chosen = kFallbackCodePage;
    }
    std::lock_guard lock(g_mutex);
    g_codePage = chosen;
}

QByteArray CodePageName()
{
    std::lock_guard lock(g_mutex);
    return g_codePage;
}

QByteArray ToCodePage(const QString& text)
{
    // If the code page cannot be opened now, the text is converted as Latin-1 instead.
    Converter converter(CodePageName().constData(), kUtf32);
    if (!converter.IsValid())
        return text.toLatin1();
    const QByteArray utf32 = Utf32(text.toUcs4());
    // With a unit of 4, each character the code page lacks becomes exactly one '?'.
    return converter.Convert(utf32.constData(), static_cast<size_t>(utf32.size()), 4, "?");
}

QString FromCodePage(const char* data, int maxLength)
{
    if (!data || maxLength <= 0)
        return QString();
    const size_t length = strnlen(data, static_cast<size_t>(maxLength));
    Converter converter(kUtf32, CodePageName().constData());
    if (!converter.IsValid())
        return QString::fromLatin1(data, static_cast<qsizetype>(length));
    // The replacement is U+FFFD as UTF-32 bytes and the unit is 1, so each undefined byte becomes
    // one U+FFFD.
    const QByteArray utf32 = converter.Convert(data, length, 1, Utf32({0xFFFDu}));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(utf32.constData()), utf32.size() / 4);
}

QString FitCodePageBytes(const QString& text, int maxBytes)
{
    QString fitted = text;
    // Removes one character from the end per round and converts the whole text again. For example,
    // "abc" with maxBytes 2 in CP1252 needs 3 bytes and is cut to "ab".
    while (!fitted.isEmpty() && ToCodePage(fitted).size() > maxBytes) {
        qsizetype cut = fitted.size() - 1;
        if (cut > 0 && fitted.at(cut).isLowSurrogate() && fitted.at(cut - 1).isHighSurrogate())
            --cut;
        fitted.truncate(cut);
    }
    return fitted;
}

bool StorePathField(char* field, int size, const QString& path)
{
    if (!field || size <= 0)
        return false;
    // The whole field is zeroed, so the text always ends in NUL and no older bytes remain after
    // it.
    std::memset(field, 0, static_cast<size_t>(size));
    const QByteArray bytes = path.toUtf8();
    // At most size - 1 bytes, leaving room for the NUL. For "é" (two bytes) and size 2, length
    // becomes 1, backs off the continuation byte to 0, and the call returns false.
    qsizetype length = std::min<qsizetype>(bytes.size(), size - 1);
    // Never end inside a character: continuation bytes are 10xxxxxx.
    if (length < bytes.size())
        while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(field, bytes.constData(), static_cast<size_t>(length));
    return length == bytes.size();
}

QString ReadPathField(const char* data, int maxLength)
{
    if (!data || maxLength <= 0)
        return QString();
    const QByteArray bytes(data, static_cast<qsizetype>(strnlen(data, static_cast<size_t>(maxLength))));
    // Stateless decodes these bytes on their own, and hasError reports any invalid UTF-8 in them.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? FromCodePage(bytes) : text;
}
