/*
 * Puts into words how two byte images of one configuration part differ. System and Camera each
 * build a static table of field descriptors from the dvrlib structs' offsets. Each passes its
 * table, with the before and after pointers, to Describe. Describe compares each field with memcmp
 * and joins the changes in table order. Both buffers must be at least as long as the part the
 * table covers, since every offset is read unchecked.
 */
#include "SimConfigChanges.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrSystemConfig.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace SimConfigChanges {

namespace {

// A field of a part: count items of size bytes each, stride bytes apart.
struct Field {
    const char* name;
    // Byte offset of the first item from the start of the part.
    std::size_t offset;
    // Bytes compared per item; text fields are also quoted up to this width.
    std::size_t size;
    int count;           // 1: a single field; more: one per camera, sensor or user
    const char* item;    // what the items are ("camera", "sensor", "user")
    // Set, each changed item becomes its own entry with both values; clear, only the numbers of
    // changed items are listed.
    bool text;           // a text field: both values are shown
    // A nonzero stride lets one member of each user record be compared, e.g. sizeof(DvrUserRecord)
    // between the names of users 1 and 2.
    std::size_t stride;  // 0: size
};

// strnlen stops at the first zero byte or at size, whichever comes first. A field filled to its
// full width with no terminator is still shown whole, and nothing past it is read.
std::string Quoted(const BYTE* bytes, std::size_t size)
{
    return "\"" + std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size)) + "\"";
}

std::string Describe(const std::vector<Field>& fields, const BYTE* before, const BYTE* after)
{
    std::string out;
    // Parts are joined with ", ", and the first part goes in without one.
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    for (const Field& field : fields) {
        // Stride 0 means the items lie back to back, e.g. the time limits at 4 bytes each.
        const std::size_t stride = field.stride ? field.stride : field.size;
        if (field.count == 1) {
            const BYTE* a = before + field.offset;
            const BYTE* b = after + field.offset;
            // A single field that matches byte for byte adds nothing.
            if (std::memcmp(a, b, field.size) == 0)
                continue;
            add(field.text ? std::string(field.name) + " " + Quoted(a, field.size) + " -> " + Quoted(b, field.size) : field.name);
            continue;
        }
        // Numbers of changed non-text items, from 1. If the record settings of cameras 1 and 3
        // differ, numbers is "1, 3" and changed is 2.
        std::string numbers;
        int changed = 0;
        for (int n = 0; n < field.count; ++n) {
            const BYTE* a = before + field.offset + stride * n;
            const BYTE* b = after + field.offset + stride * n;
            if (std::memcmp(a, b, field.size) == 0)
                continue;
            // Text items are added one by one and never counted in changed, so a text field never
            // yields a numbered list.
            if (field.text) {
                add(std::string(field.name) + " of " + field.item + " " + std::to_string(n + 1) + " " + Quoted(a, field.size) + " -> " +
                    Quoted(b, field.size));
                continue;
            }
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(n + 1);
            ++changed;
        }
        // The plural follows the count: one change gives "record settings of camera 2", two give
        // "record settings of cameras 1, 3".
        if (changed)
            add(std::string(field.name) + " of " + field.item + (changed > 1 ? "s " : " ") + numbers);
    }
    // Identical images, or differences only in bytes no field covers, give this text.
    return out.empty() ? "nothing changed" : out;
}

}  // namespace

std::string System(const BYTE* before, const BYTE* after)
{
    using S = DvrSystemConfig;
    // The table is built on first use and kept. Passwords are marked non-text, so a changed
    // password is reported by its user number only. The 16 bytes from ipAddress are compared as
    // one field named network settings.
    static const std::vector<Field> kFields = {
        {"system name", offsetof(S, systemName), S::kNameChars, 1, "", true, 0},
        {"system ID", offsetof(S, systemId), 1, 1, "", false, 0},
        {"NTP server", offsetof(S, ntpServer), 4, 1, "", false, 0},
        {"SMTP server", offsetof(S, smtpServer), 4, 1, "", false, 0},
        {"alarm server 1", offsetof(S, alarmServer1), 4, 1, "", false, 0},
        {"alarm servers 2-5", offsetof(S, alarmServers), 16, 1, "", false, 0},
        {"e-mail address", offsetof(S, email), S::kEmailChars, 1, "", true, 0},
        {"broadcast", offsetof(S, broadcastBandwidth), 2, 1, "", false, 0},
        {"time zone", offsetof(S, timeZone), 2, 1, "", false, 0},
        {"DST zone", offsetof(S, dstZone), 1, 1, "", false, 0},
        {"HDD SMART", offsetof(S, hddSmart), 1, 1, "", false, 0},
        {"HDD failure stop", offsetof(S, hddFailureStop), 1, 1, "", false, 0},
        {"File Delete", offsetof(S, fileDelete), 2, 1, "", false, 0},
        {"Auto Keylock", offsetof(S, autoKeylock), 1, 1, "", false, 0},
        {"serial communication", offsetof(S, serialDevice), 1, 1, "", false, 0},
        {"sensor port", offsetof(S, sensorPort), 1, 1, "", false, 0},
        {"video output", offsetof(S, videoOutput), 1, 1, "", false, 0},
        {"name", offsetof(S, users) + offsetof(DvrUserRecord, name), DvrUserRecord::kNameChars, S::kUsers, "user", true,
         sizeof(DvrUserRecord)},
        {"password", offsetof(S, users) + offsetof(DvrUserRecord, password), DvrUserRecord::kPasswordChars, S::kUsers, "user", false,
         sizeof(DvrUserRecord)},
        {"rights", offsetof(S, users) + offsetof(DvrUserRecord, rights), 4, S::kUsers, "user", false, sizeof(DvrUserRecord)},
        {"cameras", offsetof(S, users) + offsetof(DvrUserRecord, viewCameras), 4, S::kUsers, "user", false, sizeof(DvrUserRecord)},
        {"time limit", offsetof(S, timeLimits), 4, S::kUsers, "user", false, 0},
        {"week schedule", offsetof(S, weekSchedule), S::kDays * S::kHours, 1, "", false, 0},
        {"week schedule on/off", offsetof(S, weekScheduleOn), 1, 1, "", false, 0},
        {"network settings", offsetof(S, ipAddress), 16, 1, "", false, 0},
        {"port", offsetof(S, networkPort), 2, 1, "", false, 0},
    };
    // Field order here is the order the changes appear in the log line.
    return Describe(kFields, before, after);
}

std::string Camera(const BYTE* before, const BYTE* after)
{
    using C = DvrCameraConfig;
    // Short names keep the table rows readable; the per-camera and per-sensor counts come from
    // DvrCameraConfig.
    constexpr int kCams = C::kCameras;
    constexpr int kSens = C::kSensors;
    // The reaction field's size is the distance from otherAlarmOutputs to emailAddress, so every
    // byte between them counts as one field. E-mail slots are 40 bytes and dial numbers 24, both
    // quoted per slot. The display groups are compared whole, as one field.
    static const std::vector<Field> kFields = {
        {"title", offsetof(C, label), C::kLabelChars, kCams, "camera", true, 0},
        {"record settings", offsetof(C, record), sizeof(CameraRecordSettings), kCams, "camera", false, 0},
        {"record mode", offsetof(C, recordMode), 1, kCams, "camera", false, 0},
        {"record schedule", offsetof(C, scheduleHours), 4, kCams, "camera", false, 0},
        {"event recording", offsetof(C, eventRecording), 1, kCams, "camera", false, 0},
        {"pre-record", offsetof(C, preRecordRate), 1, kCams, "camera", false, 0},
        {"motion area", offsetof(C, motion), sizeof(MotionAreaRecord), kCams, "camera", false, 0},
        {"network transfer", offsetof(C, networkTransfer), 2, 1, "", false, 0},
        {"picture settings", offsetof(C, image), sizeof(CameraImageSettings), kCams, "camera", false, 0},
        {"PTZ controller", offsetof(C, ptzController), 1, kCams, "camera", false, 0},
        {"PTZ ID", offsetof(C, ptzId), 1, kCams, "camera", false, 0},
        {"PTZ port", offsetof(C, ptzPort), 1, kCams, "camera", false, 0},
        {"alarm outputs", offsetof(C, sensorAlarmOutputs), 2, kSens, "sensor", false, 0},
        {"record cameras", offsetof(C, sensorRecordCameras), 2, kSens, "sensor", false, 0},
        {"duration", offsetof(C, sensorDuration), 1, kSens, "sensor", false, 0},
        {"spot camera", offsetof(C, sensorSpotCamera), 1, kSens, "sensor", false, 0},
        {"display camera", offsetof(C, sensorDisplayCamera), 1, kSens, "sensor", false, 0},
        {"preset", offsetof(C, sensorPresetCamera), 1, kSens, "sensor", false, 0},
        {"preset A", offsetof(C, sensorPresetA), 1, kSens, "sensor", false, 0},
        {"preset B", offsetof(C, sensorPresetB), 1, kSens, "sensor", false, 0},
        {"sensor type, beep, e-mail and dial-up", offsetof(C, sensorContactType), 8, 1, "", false, 0},
        {"motion alarm outputs", offsetof(C, motionAlarmOutputs), 2, kCams, "camera", false, 0},
        {"motion duration", offsetof(C, motionDuration), 1, kCams, "camera", false, 0},
        {"motion display, spot, beep, e-mail and dial-up", offsetof(C, motionSpot), 10, 1, "", false, 0},
        {"hard disk, video loss and password reactions", offsetof(C, otherAlarmOutputs), offsetof(C, emailAddress) - offsetof(C, otherAlarmOutputs),
         1, "", false, 0},
        {"e-mail address", offsetof(C, emailAddress), 40, C::kEmails, "slot", true, 0},
        {"dial number", offsetof(C, dialNumber), 24, C::kDialNumbers, "slot", true, 0},
        {"display groups", offsetof(C, displayGroups), sizeof(C::displayGroups), 1, "", false, 0},
        {"TV flicker free", offsetof(C, tvFlickerFree), 1, 1, "", false, 0},
        {"spot dwell", offsetof(C, spotDwell), 2, 1, "", false, 0},
        {"video loss skip", offsetof(C, videoLossSkip), 1, 1, "", false, 0},
    };
    // Same walk as System, over the camera part's table.
    return Describe(kFields, before, after);
}

}  // namespace SimConfigChanges
