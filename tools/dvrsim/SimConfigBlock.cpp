#include "SimConfigBlock.h"

#include "SimRecordings.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrSystemConfig.h"
#include "dvrlib/DvrUserRights.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace SimConfigBlock {

namespace {

constexpr DWORD IPv4(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

void CopyText(char* field, std::size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Name, titles and port: what both blocks carry as they are.
void FillIdentity(DvrConfigBlock& block, const DvrSimConfig& config)
{
    CopyText(block.DvrName(), DvrSystemConfig::kNameChars, config.name);
    for (int c = 0; c < DvrConfigBlock::kCameras; ++c)
        CopyText(block.CameraTitle(c), DvrCameraConfig::kLabelChars, config.Title(c));
    // 0: the DVR's way of saying 2710 (the simulator puts its own port here
    // once it listens).
    block.SetPort(0);
}

// The rights word of a DVR user record for a login of these rights: the
// network rights are the login's byte; at the DVR itself an administrator
// may do everything but is not held to a time limit, anyone else may search
// and watch.
DWORD UserRights(WORD loginRights)
{
    using namespace DvrUserRights;
    const DWORD network = (static_cast<DWORD>(loginRights & 0xFF) << 16) & kUsedBits;
    const bool administrator = (loginRights & DVR_RIGHT_REMOTE_SETUP) && (loginRights & DVR_RIGHT_CONFIG_WRITE);
    const DWORD local = administrator ? (kLocalSetup | kLocalSearch | kLocalRecord | kLocalLogView | kLocalPtz | kLocalDisplay | kLocalBackup)
                                      : (kLocalSearch | kLocalDisplay);
    return network | local;
}

void FillSystem(DvrSystemConfig& system, const DvrSimConfig& config)
{
    system.modelCode = ModelWord(config);
    system.systemId = 1;
    system.ipAddress = IPv4(192, 168, 1, 100);
    system.gateway = IPv4(192, 168, 1, 1);
    system.subnetMask = IPv4(255, 255, 255, 0);
    system.remoteMask = IPv4(255, 255, 0, 0);
    system.ntpServer = IPv4(192, 168, 1, 1);
    system.smtpServer = IPv4(192, 168, 1, 25);
    system.alarmServer1 = IPv4(192, 168, 1, 20);
    system.alarmServers[0] = IPv4(192, 168, 1, 21);
    system.bootProtocol = 0;  // static address
    system.dstZone = 1;       // European Union
    system.timeZone = 60;     // GMT+01:00
    const std::size_t users = std::min<std::size_t>(config.users.size(), DvrSystemConfig::kUsers);
    for (std::size_t n = 0; n < users; ++n) {
        const DvrSimUser& user = config.users[n];
        DvrUserRecord& record = system.users[n];
        record.rights = UserRights(user.rights);
        CopyText(record.name, DvrUserRecord::kNameChars, user.id);
        CopyText(record.password, DvrUserRecord::kPasswordChars, user.password);
        record.viewCameras = user.permittedMask & config.installedMask;
        record.searchCameras = user.permittedMask & config.installedMask;
    }
    // Two more users work at the DVR itself only (no network rights, so no
    // login of the simulator lacks them): a guard who watches, searches and
    // steers the domes in the day shift, and a technician.
    static const struct {
        const char* name;
        const char* password;
        DWORD rights;
    } kLocalUsers[] = {
        {"guard", "2580", DvrUserRights::kLocalSearch | DvrUserRights::kLocalPtz | DvrUserRights::kLocalDisplay | DvrUserRights::kLocalTimeLimit},
        {"service", "9731", DvrUserRights::kLocalSetup | DvrUserRights::kLocalLogView | DvrUserRights::kLocalBackup},
    };
    for (std::size_t n = 0; n < std::size(kLocalUsers) && users + n < DvrSystemConfig::kUsers; ++n) {
        DvrUserRecord& record = system.users[users + n];
        record.rights = kLocalUsers[n].rights;
        CopyText(record.name, DvrUserRecord::kNameChars, kLocalUsers[n].name);
        CopyText(record.password, DvrUserRecord::kPasswordChars, kLocalUsers[n].password);
        record.viewCameras = config.installedMask;
        record.searchCameras = config.installedMask;
    }
    for (DWORD& limit : system.timeLimits)
        limit = 0x00FFFFFF;  // every hour
    // The guard's day shift: 06:00-17:59.
    if (users < DvrSystemConfig::kUsers)
        system.timeLimits[users] = 0x0003FFC0u;
    // Program 1 in working hours on weekdays, 2 at night, 3 at weekends.
    system.weekScheduleOn = 1;
    for (int day = 0; day < DvrSystemConfig::kDays; ++day) {
        const bool weekend = day == 0 || day == 6;
        for (int hour = 0; hour < DvrSystemConfig::kHours; ++hour)
            system.weekSchedule[day][hour] = weekend ? 3 : (hour >= 7 && hour < 19) ? 1 : 2;
    }
    system.hddSmart = 1;
    system.fileDelete = 31;   // automatic, after a month
    system.autoKeylock = 10;  // minutes
    system.serialDevice = 0;  // none
    system.videoOutput = 1;   // CRT/LCD
    CopyText(system.email, DvrSystemConfig::kEmailChars, "dvr-" + config.name.substr(0, 16) + "@example.com");
    for (char& c : system.email)
        c = static_cast<char>(c == ' ' ? '-' : std::tolower(static_cast<unsigned char>(c)));
    system.broadcastBandwidth = 10000;  // 100 Mbps LAN
    system.hddFailureStop = 0;
    system.sensorPort = 0;  // internal
}

void FillRecording(DvrCameraConfig& camera, const DvrSimConfig& config)
{
    constexpr BYTE kNtsc = 0x10;
    constexpr BYTE kCif = 2, kHalfD1 = 3;
    for (int c = 0; c < DvrCameraConfig::kCameras; ++c) {
        CameraRecordSettings& record = camera.record[c];
        // Cameras 1-4 record as the recorded files hold them: CIF at 10
        // images a second (speeds are quarter images a second); the budget
        // of the DVR keeps room to spare.
        if (c < 4) {
            record.recordSpeed = 40;
            record.resolution = kCif | kNtsc;
            record.quality = 2;
        } else if (c < 6) {
            record.recordSpeed = 24;
            record.resolution = kHalfD1 | kNtsc;
            record.quality = 3;
        } else if (c < 8) {
            record.recordSpeed = 28;
            record.resolution = kCif | kNtsc;
            record.quality = 4;
        } else {
            // The overview cameras: a picture a second, as the files hold them.
            record.recordSpeed = 4 * SimRecordings::kScheduledPerSecond;
            record.resolution = kCif | kNtsc;
            record.quality = 4;
        }
        // Sound: input 1 on camera 1, input 2 on camera 2.
        record.audioInput = c < 2 ? static_cast<BYTE>(c) : 255;
        // Cameras 1-4 record on motion, 5 and 6 on their sensors.
        camera.eventRecording[c] = c < 4 ? 1 : c < 6 ? 2 : 0;
        record.motionDetection = camera.eventRecording[c] == 1 ? 1 : 0;
        camera.preRecordRate[c] = c < 4 ? 255 : c < 6 ? 8 : 0;  // buffer; 2 images a second
        // As the recorded files hold them: cameras 1-4 all the time, 5 and 6
        // only when their sensors fire, 7 and 8 are watched live and not
        // recorded, 9-16 record in working hours.
        camera.recordMode[c] = c < 4 ? 1 : c < 8 ? 0 : 2;
        camera.scheduleHours[c] = 0;
        if (c >= SimRecordings::kScheduledChannel) {
            for (int hour = SimRecordings::kWorkFrom; hour < SimRecordings::kWorkUntil; ++hour)
                camera.scheduleHours[c] |= 1u << hour;  // 07:00-19:59
        }

        MotionAreaRecord& motion = camera.motion[c];
        motion.sensitivity = c == 0 ? 6 : 4;
        std::fill(std::begin(motion.rowMasks), std::end(motion.rowMasks), 0xFFFFFFFFu);
        motion.setCells = static_cast<WORD>(FullMotionCellCount(true));
        motion.areaMode = 0;
    }
    // Camera 4 watches the lower left of its picture only: rows 5-14,
    // columns 0-10.
    MotionAreaRecord& part = camera.motion[3];
    for (int row = 0; row < MotionAreaRecord::kRows; ++row)
        part.rowMasks[row] = row >= 5 && row < 15 ? 0x7FFu : 0;
    part.setCells = 10 * 11;
    // The area mode byte stays 0: clients derive it and clear it before
    // they write.
    camera.networkTransfer = config.installedMask;
}

void FillPictures(DvrCameraConfig& camera)
{
    for (int c = 0; c < DvrCameraConfig::kCameras; ++c) {
        CameraImageSettings& image = camera.image[c];
        image.agc = c == 5 ? 1 : 0;
        image.brightness = c == 4 ? 153 : 128;  // camera 5 faces a dark yard: 60 %
        image.contrast = 71;
        image.saturation = 64;
        // Cameras 3 and 4 are speed domes on the DVR's own port.
        const bool dome = c == 2 || c == 3;
        camera.ptzController[c] = dome ? 1 : 0;  // Pelco D
        camera.ptzId[c] = static_cast<BYTE>(c + 1);
        camera.ptzPort[c] = 2;  // internal
    }
}

void FillEvents(DvrCameraConfig& camera)
{
    for (int s = 0; s < DvrCameraConfig::kSensors; ++s) {
        camera.sensorDuration[s] = s == 0 ? 6 : 2;  // 30 s, else 10 s
        camera.sensorSpotCamera[s] = 255;
        camera.sensorDisplayCamera[s] = 255;
        camera.sensorPresetCamera[s] = -1;
    }
    // Sensor 1 (the gate) records camera 5, shows it, sounds output 1 and
    // turns dome 3 to its preset 1; sensor 2 (the back door, normally
    // closed) records camera 6 and sounds output 2.
    camera.sensorAlarmOutputs[0] = 0x0001;
    camera.sensorRecordCameras[0] = 0x0010;
    camera.sensorDisplayCamera[0] = 4;
    camera.sensorPresetCamera[0] = 2;
    camera.sensorPresetA[0] = 0;
    camera.sensorPresetB[0] = 1;
    camera.sensorAlarmOutputs[1] = 0x0002;
    camera.sensorRecordCameras[1] = 0x0020;
    camera.sensorDisplayCamera[1] = 5;
    camera.sensorContactType = 0x0002;
    camera.sensorBeep = 0x0003;
    camera.sensorEmail = 0x0001;

    for (int c = 0; c < DvrCameraConfig::kCameras; ++c)
        camera.motionDuration[c] = 2;
    camera.motionAlarmOutputs[0] = 0x0004;
    camera.motionDisplay = 0x000F;
    camera.motionBeep = 0x000F;
    camera.motionEmail = 0x0001;

    // Hard disk, video loss, password.
    camera.otherAlarmOutputs[0] = 0x0080;
    camera.otherAlarmOutputs[1] = 0x0040;
    camera.otherDuration[0] = 4;
    camera.otherDuration[1] = 2;
    camera.otherDuration[2] = 2;
    camera.otherBeep = 0x07;
    camera.otherEmail = 0x03;
    camera.otherDialUp = 0x01;

    std::strcpy(camera.emailAddress[0], "security@example.com");
    std::strcpy(camera.emailAddress[1], "manager@example.com");
    std::strcpy(camera.dialNumber[0], "0,5550123456");
}

void FillDisplay(DvrCameraConfig& camera)
{
    // Each layout steps through the cameras in order, five seconds a group.
    for (int layout = 0; layout < kDisplayLayouts; ++layout) {
        const DisplayLayout& shape = DisplayLayouts[layout];
        for (int g = 0; g < shape.groups; ++g) {
            DisplayGroupRecord* group = DisplayGroup(camera, layout, g);
            group->dwell = shape.groups > 1 ? 5 : 0;
            for (int cell = 0; cell < DisplayGroupRecord::kCells; ++cell) {
                const BYTE shown = static_cast<BYTE>((g * shape.cells + cell) % 16);
                group->cameras[cell] = cell < shape.cells ? shown : static_cast<BYTE>(DisplayGroupRecord::kNoCamera | shown);
            }
        }
    }
    camera.tvFlickerFree = 1;
    camera.spotDwell = 5;
    camera.videoLossSkip = 1;
}

}  // namespace

WORD ModelWord(const DvrSimConfig& config)
{
    return static_cast<WORD>((config.modelCode << 8) | ((config.audioCoding & 0xF) << 4) | (config.modelVariant & 0xF));
}

DvrStatusRecord Status(const DvrSimConfig& config)
{
    DvrStatusRecord status;
    std::memset(&status, 0, sizeof(status));
    std::memcpy(status.mac, config.mac, 3);
    status.deviceStatus = 0x80 | 0x1000 | 0x4000;  // temperature sensors, audio and USB modules
    status.systemRevision = 0x12;                  // revision 2.2
    status.videoStandard = config.videoStandard;   // NTSC by default: the pictures are 352 x 240
    status.softwareVersion = config.version;
    status.softwarePatch = config.version2;
    // Four internal disks of 160 GB (kilobytes), the recorded files spread
    // over them.
    static const DWORD kFree[4] = {61400000u, 58700000u, 64100000u, 60500000u};
    status.diskStatus = 0x0F;
    for (int disk = 0; disk < 4; ++disk) {
        status.diskSize[disk] = 160000000u;
        status.diskFree[disk] = kFree[disk];
    }
    status.cameraStatus = config.signalMask & config.installedMask;
    status.recordAudio = 0x03;
    status.temperature[0] = 38;
    status.temperature[1] = 41;
    status.temperature[2] = 35;
    status.linkSpeed = 100;
    status.fanStatus = 0x3F;  // three fans, all turning
    // The span of the recordings: the start of the first file, the end of
    // the last.
    for (int end = 0; end < 2 && config.fileCount > 0; ++end) {
        const QDateTime at = end ? SimRecordings::FileStart(config.fileCount - 1).addSecs(3599) : SimRecordings::FileStart(0);
        status.spanMinute[end] = static_cast<BYTE>(at.time().minute());
        status.spanHour[end] = static_cast<BYTE>(at.time().hour());
        status.spanDay[end] = static_cast<BYTE>(at.date().day());
        status.spanMonth[end] = static_cast<BYTE>(at.date().month());
        status.spanYear1970[end] = static_cast<BYTE>(at.date().year() - 1970);
    }
    status.hardwareModel = ModelWord(config);
    UpdateRecordingStatus(&status, config);
    return status;
}

void UpdateRecordingStatus(DvrStatusRecord* status, const DvrSimConfig& config)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    status->recordVideo = SimRecordings::RecordedCameras(static_cast<DWORD>(local.tm_hour), config.installedMask);
    if (config.recordPresent) {
        status->spanMinute[1] = static_cast<BYTE>(local.tm_min);
        status->spanHour[1] = static_cast<BYTE>(local.tm_hour);
        status->spanDay[1] = static_cast<BYTE>(local.tm_mday);
        status->spanMonth[1] = static_cast<BYTE>(local.tm_mon + 1);
        status->spanYear1970[1] = static_cast<BYTE>(local.tm_year + 1900 - 1970);
    }
}

DvrConfigBlock Plausible(const DvrSimConfig& config)
{
    DvrConfigBlock block;
    std::memset(&block, 0, sizeof(block));
    FillSystem(SystemConfig(block), config);
    DvrCameraConfig& camera = CameraConfig(block);
    FillRecording(camera, config);
    FillPictures(camera);
    FillEvents(camera);
    FillDisplay(camera);
    FillIdentity(block, config);
    block.status = Status(config);
    return block;
}

DvrConfigBlock Pattern(const DvrSimConfig& config)
{
    DvrConfigBlock block;
    std::memset(&block, 0, sizeof(block));
    for (std::size_t n = 0; n < sizeof(block.system); ++n)
        block.system[n] = static_cast<BYTE>(n * 31 + 7);
    for (std::size_t n = 0; n < sizeof(block.camera); ++n)
        block.camera[n] = static_cast<BYTE>(n * 13 + 5);
    FillIdentity(block, config);
    for (int c = 0; c < DvrConfigBlock::kCameras; ++c) {
        block.CameraEntry(c)[3] = 0x5A;  // cleared by a client before it writes
        block.PtzType(c) = static_cast<BYTE>(c % 3);
    }
    DvrStatusRecord& status = block.status;
    std::memcpy(status.mac, config.mac, 3);
    status.deviceStatus = 0x00010203;
    status.systemRevision = 2;
    status.softwareVersion = config.version;
    // Disk sizes and free space in kilobytes: disks of 500 GB and 1 TB.
    for (int n = 0; n < 2; ++n) {
        status.diskSize[n] = 500000000u * (n + 1);
        status.diskFree[n] = 120000000u * (n + 1);
    }
    status.cameraStatus = config.installedMask;
    status.motionMask = 0x0003;
    status.sensorMask = 0x0101;
    status.alarmOutputs = 0x0A0B;
    status.hardwareModel = 0x0304;
    status.value124 = 0x01020304;
    status.ioExtension = 1;
    return block;
}

DvrConfigBlock Initial(const DvrSimConfig& config)
{
    return config.patternBlock ? Pattern(config) : Plausible(config);
}

bool Load(const std::string& path, DvrConfigBlock* block, std::string* error)
{
    constexpr std::size_t kSize = DvrConfigBlock::kSystemSize + DvrConfigBlock::kCameraSize;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes(kSize + 1);
    if (!file) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::size_t>(file.gcount()) != kSize) {
        *error = path + " is not a stored configuration (" + std::to_string(kSize) + " bytes)";
        return false;
    }
    std::memcpy(block->system, bytes.data(), DvrConfigBlock::kSystemSize);
    std::memcpy(block->camera, bytes.data() + DvrConfigBlock::kSystemSize, DvrConfigBlock::kCameraSize);
    return true;
}

bool Save(const std::string& path, const DvrConfigBlock& block, std::string* error)
{
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(block.system), DvrConfigBlock::kSystemSize);
        file.write(reinterpret_cast<const char*>(block.camera), DvrConfigBlock::kCameraSize);
        file.close();
        if (!file) {
            *error = "cannot write " + temporary + ": " + std::strerror(errno);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace SimConfigBlock
