/*
 * Builds a short 16-bit mono sine tone and plays it through an audio sink that deletes itself once
 * the tone has played.
 */
#include "live/EventTone.h"

#include "live/LiveLog.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>

#include <cmath>
#include <cstdint>

namespace {

// Events may come every few seconds: a machine without sound says so once.
void NoteSilentBeep(const char* why)
{
    // The flag is shared by every call, so the log line appears once per run.
    static bool noted = false;
    if (noted)
        return;
    noted = true;
    qCInfo(lcLive, "event beep: %s; events beep silently", why);
}

}  // namespace

bool PlayEventTone(int frequency, int durationMs)
{
    if (frequency <= 0 || durationMs <= 0)
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        NoteSilentBeep("no audio output");
        return false;
    }
    constexpr int kRate = 8000;
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        NoteSilentBeep("the audio output cannot play the tone");
        return false;
    }

    // At 8000 Hz, a 250 ms tone is 2000 samples, or 4000 bytes.
    const int samples = kRate * durationMs / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::int16_t*>(pcm.data());
    for (int i = 0; i < samples; ++i)
        out[i] = std::int16_t(12000.0 * std::sin(2.0 * M_PI * frequency * i / kRate));

    // Sink and buffer live until the tone has played.
    auto* sink = new QAudioSink(device, format, QCoreApplication::instance());
    auto* buffer = new QBuffer(sink);
    buffer->setData(pcm);
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        // Idle means the buffer has run out. Either state frees the sink later, from the event
        // loop.
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            sink->deleteLater();
    });
    sink->start(buffer);
    return true;
}
