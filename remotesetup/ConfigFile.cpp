/*
 * Saves and loads a DVR's camera and system settings as a fixed-size file: a plain header (title,
 * model code, video standard, firmware, build), followed by the camera and system parts enciphered
 * with RC4 keyed by that header. Reading checks the size and then the header against the connected
 * DVR, and asks the user on a version mismatch. It then copies in the camera part and, unless the
 * system part is locked, every system byte except those KeptSystemByte names. MakeConfigFileName
 * builds a suggested file name from the DVR name, model, firmware and video standard.
 */
#include "remotesetup/ConfigFile.h"

#include "services/DownloadFolder.h"

#include "dvrlib/DvrSystemConfig.h"
#include "dvrlib/DvrUtilities.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "platform/RegularFile.h"
#include "remotesetup/ModelNameTable.h"
#include "remotesetup/WholeFile.h"

#include <QFile>
#include <QLoggingCategory>

#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcConfigFile, "kuv.configfile")

constexpr BYTE kFirmware15 = 0x15;
constexpr BYTE kFirmware20 = 0x20;

const BYTE* StatusBytes(const DvrConfigBlock& block)
{
    return reinterpret_cast<const BYTE*>(&block.status);
}

void StartCipher(Rc4State* state, const ConfigFileHeader& header)
{
    // Keyed with the whole header, so a file is deciphered with its own header; writer and reader
    // each start a fresh state this way.
    Rc4SetKey(state, &header, static_cast<int>(sizeof(header)));
}

// System-part bytes a file never replaces: the DVR's own model code and
// addressing.
bool KeptSystemByte(std::size_t offset)
{
    return offset <= 2 || (offset >= 4 && offset <= 19) || offset == 32 || offset == 646 || offset == 647;
}

void Warn(QWidget* parent, UINT text)
{
    CPrompt::MessageBox(parent, LoadLangString(text), LoadLangString(kStrWarningCaption), MB_OK | MB_ICONWARNING);
}

}  // namespace

ConfigFileHeader MakeConfigFileHeader(const DvrConfigBlock& block)
{
    ConfigFileHeader header;
    std::memset(&header, 0, sizeof(header));
    std::memcpy(header.title, kConfigFileTitle, std::strlen(kConfigFileTitle));
    // The first two system bytes form the model code that the reader compares.
    std::memcpy(header.modelCode, block.system, 2);
    const BYTE* status = StatusBytes(block);
    // Firmware, video standard and build come from fixed offsets of the status record;
    // CheckConfigFileHeader compares against the same offsets.
    header.firmware = status[11];
    header.videoStandard = status[10];
    header.build = status[115];
    return header;
}

ConfigFileCheck CheckConfigFileHeader(const ConfigFileHeader& header, const DvrConfigBlock& block)
{
    // The expected title is the constant padded with zeros to the field's size, so any trailing
    // bytes of the file's title must be zero too.
    char title[sizeof(header.title)] = {};
    std::memcpy(title, kConfigFileTitle, std::strlen(kConfigFileTitle));
    if (std::memcmp(header.title, title, sizeof(title)) != 0)
        return ConfigFileCheck::WrongTitle;
    const BYTE* status = StatusBytes(block);
    if (std::memcmp(header.modelCode, block.system, 2) != 0 || header.videoStandard != status[10])
        return ConfigFileCheck::WrongModel;
    const BYTE ours = status[11];
    const BYTE theirs = header.firmware;
    // The same firmware with a different build, or firmware 0x15 against 0x20 either way, only
    // needs the user's consent; any other firmware difference counts as the wrong model.
    if (ours == theirs)
        return header.build == status[115] ? ConfigFileCheck::Apply : ConfigFileCheck::AskVersion;
    if ((ours == kFirmware15 && theirs == kFirmware20) || (ours == kFirmware20 && theirs == kFirmware15))
        return ConfigFileCheck::AskVersion;
    return ConfigFileCheck::WrongModel;
}

QByteArray EncodeConfigFile(const DvrConfigBlock& block)
{
    const ConfigFileHeader header = MakeConfigFileHeader(block);
    // Any bytes beyond the three parts stay zero.
    QByteArray file(static_cast<qsizetype>(kConfigFileSize), '\0');
    BYTE* out = reinterpret_cast<BYTE*>(file.data());
    std::memcpy(out, &header, sizeof(header));
    std::memcpy(out + sizeof(header), block.camera, DvrConfigBlock::kCameraSize);
    std::memcpy(out + sizeof(header) + DvrConfigBlock::kCameraSize, block.system, DvrConfigBlock::kSystemSize);
    Rc4State state;
    StartCipher(&state, header);
    // One cipher stream runs over the camera part and then the system part, so the reader must
    // decipher them in that order.
    Rc4Crypt(&state, out + sizeof(header), DvrConfigBlock::kCameraSize + DvrConfigBlock::kSystemSize);
    return file;
}

void ApplyConfigFile(const QByteArray& file, DvrConfigBlock& block, bool systemPartLock)
{
    // A wrongly sized file changes nothing.
    if (static_cast<std::size_t>(file.size()) != kConfigFileSize)
        return;
    const BYTE* in = reinterpret_cast<const BYTE*>(file.constData());
    ConfigFileHeader header;
    std::memcpy(&header, in, sizeof(header));
    Rc4State state;
    StartCipher(&state, header);
    BYTE camera[DvrConfigBlock::kCameraSize];
    std::memcpy(camera, in + sizeof(header), sizeof(camera));
    // The camera part is deciphered and copied even when the system part is locked.
    Rc4Crypt(&state, camera, sizeof(camera));
    std::memcpy(block.camera, camera, sizeof(camera));
    if (systemPartLock)
        return;
    BYTE system[DvrConfigBlock::kSystemSize];
    std::memcpy(system, in + sizeof(header) + sizeof(camera), sizeof(system));
    // Continues the key stream where the camera part ended, so this call has to follow the camera
    // part's Rc4Crypt.
    Rc4Crypt(&state, system, sizeof(system));
    for (std::size_t n = 0; n < sizeof(system); ++n) {
        // Kept bytes keep the DVR's own values; all other bytes are overwritten.
        if (!KeptSystemByte(n))
            block.system[n] = system[n];
    }
}

bool WriteConfigFile(const QString& path, const DvrConfigBlock& block)
{
    if (path.isEmpty())
        return false;
    QString error;
    // The reason for a failure is only logged; the caller just gets false.
    if (!SaveWholeFile(path, EncodeConfigFile(block), &error)) {
        qCWarning(lcConfigFile) << "configuration file" << path << "could not be written:" << error;
        return false;
    }
    return true;
}

bool ReadConfigFile(const QString& path, DvrConfigBlock& block, bool systemPartLock, QWidget* parent)
{
    if (path.isEmpty())
        return false;
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    // A file of any other size is not one of ours (or was cut short): its
    // parts would be read from the wrong places.
    const QByteArray data = file.size() == static_cast<qint64>(kConfigFileSize) ? file.read(kConfigFileSize + 1) : QByteArray();
    file.close();
    if (static_cast<std::size_t>(data.size()) != kConfigFileSize) {
        qCInfo(lcConfigFile) << "configuration file" << path << "is not" << kConfigFileSize << "bytes long";
        Warn(parent, kStrWrongConfigFile);
        return false;
    }
    ConfigFileHeader header;
    std::memcpy(&header, data.constData(), sizeof(header));
    switch (CheckConfigFileHeader(header, block)) {
    case ConfigFileCheck::WrongTitle:
        Warn(parent, kStrWrongConfigFile);
        return false;
    case ConfigFileCheck::WrongModel:
        Warn(parent, kStrWrongModelVersion);
        return false;
    case ConfigFileCheck::AskVersion:
        // Any answer other than OK to the version question leaves the block untouched.
        if (CPrompt::MessageBox(parent, LoadLangString(kStrMismatchedVersion), LoadLangString(kStrWarningCaption),
                                MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
        break;
    case ConfigFileCheck::Apply:
        break;
    }
    ApplyConfigFile(data, block, systemPartLock);
    return true;
}

QString MakeConfigFileName(const QString& dvrName, const DvrInfoRecord* info, const DvrStatusRecord& status)
{
    const int model = info ? DvrModelNumber(*info) : 0;
    // Without an info record the model is 0, so only models 3-9 get a file name; others get the
    // unknown-model text instead.
    if (model < 3 || model > 9)
        return LoadLangString(kStrUnknownModel);
    const QString name = FileNamePart(dvrName);
    const BYTE firmware = status.softwareVersion;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&status);
    // The firmware's high and low nibbles are written as decimal numbers: firmware 0x15 on a PAL
    // unit gives name@<model>_15_PAL.cfg.
    return QStringLiteral("%1@%2_%3%4_%5.cfg")
        .arg(name, ModelName(model, DvrModelVariant(*info)))
        .arg(firmware >> 4)
        .arg(firmware & 0x0F)
        .arg(QLatin1String(bytes[10] ? "NTSC" : "PAL"));
}

bool IsConfigFileName(const QString& name)
{
    // Only the extension is checked, in any letter case.
    return name.endsWith(QLatin1String(".cfg"), Qt::CaseInsensitive);
}
