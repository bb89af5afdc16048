// The simulated DVR's logs as a client reads them: every event record is
// typed by what its text tells of, its value is the bit of the camera or
// sensor it names, and it lies inside a recording of that camera, so that
// playing it shows the event; alarm outputs are told in the system log.
#include "DvrSimConfig.h"
#include "SimDvrLog.h"
#include "SimRecordings.h"

#include "dvrlib/DvrByteOrder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

struct SimLogEventKind {
    const char* format;  // the text, with the number it names
    WORD code;
    bool camera;         // names a camera (else a sensor)
};

const SimLogEventKind kSimLogEventKinds[] = {
    {"Motion detected on CH %02d", DVR_LOG_EVENT_MOTION, true},
    {"Sensor %02d triggered", DVR_LOG_EVENT_SENSOR, false},
    {"Video loss on CH %02d", DVR_LOG_EVENT_VIDEO_LOSS, true},
    {"Video restored on CH %02d", DVR_LOG_EVENT_VIDEO_LOSS, true},
};

// Two days and a half: working hours, nights and a change of day.
constexpr DWORD kSimLogRecords = 4 * 60;

}  // namespace

TEST(SimDvrLogTest, EveryEventRecordIsTypedByItsTextAndNamesItsCameraAtATimeItsRecordingHolds)
{
    int seen[std::size(kSimLogEventKinds)] = {};
    for (DWORD n = 0; n < kSimLogRecords; ++n) {
        const DvrLogEntry e = SimDvrLog::Record(true, n, false);
        const std::string text(e.text, strnlen(e.text, sizeof e.text));
        SCOPED_TRACE("record " + std::to_string(n) + ": " + text);
        const SimLogEventKind* kind = nullptr;
        int named = 0;
        for (const SimLogEventKind& k : kSimLogEventKinds) {
            char again[64];
            if (std::sscanf(e.text, k.format, &named) == 1 && std::snprintf(again, sizeof again, k.format, named) > 0 &&
                text == again) {
                kind = &k;
                ++seen[&k - kSimLogEventKinds];
                break;
            }
        }
        ASSERT_NE(kind, nullptr) << "a text of the event log's kinds";
        EXPECT_EQ(ReadBE16(&e.code), kind->code);
        ASSERT_TRUE(named >= 1 && named <= 16);
        EXPECT_EQ(ReadBE16(&e.value), 1u << (named - 1)) << "the bit of what the text names";
        if (!kind->camera)
            continue;
        // Its hour's file records that camera, and the record lies within
        // the recording's seconds.
        const long file = SimRecordings::FileAt(ReadBE16(&e.year), e.Month(), e.Day(), e.Hour(), e.Minute(), e.Second(), 1000);
        ASSERT_GE(file, 0);
        EXPECT_TRUE(SimRecordings::RecordedCameras(DWORD(file)) & (1u << (named - 1)));
        EXPECT_LT(e.Minute() * 60 + e.Second(), SimRecordings::kSeconds);
    }
    for (std::size_t k = 0; k < std::size(kSimLogEventKinds); ++k)
        EXPECT_GT(seen[k], 0) << kSimLogEventKinds[k].format;
}

TEST(SimDvrLogTest, AlarmOutputsAreToldInTheSystemLogAndNeverAsEvents)
{
    int outputs = 0;
    for (DWORD n = 0; n < kSimLogRecords; ++n) {
        const DvrLogEntry system = SimDvrLog::Record(false, n, false);
        if (std::strncmp(system.text, "Alarm output ", 13) == 0) {
            ++outputs;
            const WORD code = ReadBE16(&system.code);
            EXPECT_EQ(code & 0xF000, 0x1000) << "a normal system record: " << system.text;
            EXPECT_TRUE(code < DVR_LOG_EVENT_FORMAT || code > DVR_LOG_EVENT_POS) << system.text;
        }
        const DvrLogEntry event = SimDvrLog::Record(true, n, false);
        EXPECT_NE(std::strncmp(event.text, "Alarm output", 12), 0) << "event record " << n << " types an alarm output as "
                                                                   << ReadBE16(&event.code);
    }
    EXPECT_GT(outputs, 0);
}

// The sample configuration a newcomer starts the simulator with: its event
// log tells of every hour its fixed files record, and of no hour beyond
// them, and it records the present.
TEST(SimDvrLogTest, TheSampleConfigurationsEventLogCoversEveryRecordedHour)
{
    DvrSimConfig config;
    std::string error;
    ASSERT_TRUE(config.Load(KUV_SOURCE_DIR "/tools/dvrsim/dvrsim.conf", &error)) << error;
    config.FitEventLogToFiles();  // as the program does
    EXPECT_TRUE(config.recordPresent);
    std::set<long> hours;
    for (DWORD n = 0; n < config.eventLogCount; ++n) {
        const DvrLogEntry e = SimDvrLog::Record(true, n, false);
        const long file =
            SimRecordings::FileAt(ReadBE16(&e.year), e.Month(), e.Day(), e.Hour(), e.Minute(), e.Second(), config.fileCount);
        EXPECT_GE(file, 0) << "record " << n;
        hours.insert(file);
    }
    EXPECT_EQ(hours.size(), config.fileCount);
}
