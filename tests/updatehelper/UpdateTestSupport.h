// Test support of the live update: a throw-away Ed25519 key to sign test
// programs with, stand-in programs that leave a mark when run, and a
// folder layout of an installation with its own profile.
#pragma once

#include "TestUtil.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

class TestSigningKey {
public:
    TestSigningKey() : m_key(nullptr, &EVP_PKEY_free)
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        &EVP_PKEY_CTX_free);
        EVP_PKEY* key = nullptr;
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 && EVP_PKEY_keygen(ctx.get(), &key) == 1)
            m_key.reset(key);
    }

    // The public key in base64, as the setting holds it.
    QString PublicText() const { return QString::fromLatin1(PublicKey().toBase64()); }
    QByteArray PublicKey() const
    {
        QByteArray raw(32, 0);
        std::size_t size = 32;
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()), &size);
        return raw;
    }
    QByteArray Sign(const QByteArray& data) const
    {
        QByteArray signature(64, 0);
        std::size_t size = 64;
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()));
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

// A shell script that writes its name into <its folder>/<marker> when run.
inline QByteArray StandInProgram(const char* name, const char* marker)
{
    return QByteArray("#!/bin/sh\necho ") + name + " > \"$(dirname \"$0\")/" + marker + "\"\n";
}

inline bool WriteFile(const QString& path, const QByteArray& data, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    file.close();
    return !executable || ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An installation: the program folder (the helper and the old stand-in
// program "kuv"), the data folder with its Update folder, and the profile
// and runtime folders, which this process and the programs it starts use
// while the object lives. Its folders outlive the programs started in them:
// a helper still at work when a test ends would otherwise read a profile
// half removed.
class TestInstallation {
public:
    static constexpr const char* kOldProgram = "old";
    static constexpr const char* kNewProgram = "new";
    static constexpr const char* kMarker = "started";
    // How long the end waits for the programs started in the folders.
    static constexpr int kProgramsEndTimeoutMs = 30000;

    TestInstallation()
    {
        for (const char* sub : {"install", "home/Update", "config", "run"})
            QDir().mkpath(m_root.path() + '/' + sub);
        ::chmod(QFile::encodeName(m_root.path() + "/run").constData(), 0700);
        for (const char* name : {"KUV_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("KUV_HOME", (m_root.path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_root.path() + "/config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (m_root.path() + "/run").toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_root.path() + "/config");
        QFile::copy(QStringLiteral(KUV_HELPER_BINARY), HelperPath());
        WriteFile(ProgramPath(), OldProgram(), true);
    }
    ~TestInstallation()
    {
        if (!WaitUntil([&] { return ProgramsRunning().empty(); }, kProgramsEndTimeoutMs)) {
            for (const pid_t pid : ProgramsRunning())
                ::kill(pid, SIGKILL);
            WaitUntil([&] { return ProgramsRunning().empty(); }, kProgramsEndTimeoutMs);
        }
        for (const Saved& s : m_saved)
            s.had ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }

    // The processes but this one that run a program of the installation or
    // in one of its folders: the helper and the programs it starts.
    std::vector<pid_t> ProgramsRunning() const
    {
        std::vector<pid_t> found;
        const QString root = QFileInfo(m_root.path()).canonicalFilePath() + '/';
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isPid = false;
            const pid_t pid = pid_t(entry.toInt(&isPid));
            if (!isPid || pid == ::getpid())
                continue;
            for (const char* link : {"cwd", "exe"}) {
                if ((QFile::symLinkTarget(QStringLiteral("/proc/%1/%2").arg(entry, QLatin1String(link))) + '/').startsWith(root)) {
                    found.push_back(pid);
                    break;
                }
            }
        }
        return found;
    }

    // What each program still running is doing, for a failure message:
    // "kuv-update (pid 812): state D, 2 of 61034 ms on a processor, waiting
    // in <kernel function>; ..." A program long alive with little processor
    // time was held off; its state and wait channel say by what.
    std::string DescribeProgramsRunning() const
    {
        std::string text;
        const long ticks = ::sysconf(_SC_CLK_TCK);
        const double uptimeMs = 1000.0 * ReadFile(QStringLiteral("/proc/uptime")).split(' ').value(0).toDouble();
        for (const pid_t pid : ProgramsRunning()) {
            const QString proc = QStringLiteral("/proc/%1/").arg(pid);
            const QByteArray stat = ReadFile(proc + "stat");
            // The fields after the command's closing parenthesis: state is
            // the first, utime and stime the 12th and 13th, starttime the 20th.
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 20)
                continue;
            const long long cpuMs = (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ticks;
            const long long aliveMs = (long long)(uptimeMs - fields[19].toDouble() * 1000 / ticks);
            text += ReadFile(proc + "comm").trimmed().toStdString() + " (pid " + std::to_string(pid) + "): state "
                    + fields[0].toStdString() + ", " + std::to_string(cpuMs) + " of " + std::to_string(aliveMs)
                    + " ms on a processor, waiting in " + ReadFile(proc + "wchan").toStdString()
                    + "; kernel stack: " + ReadFile(proc + "stack").left(400).replace('\n', " | ").toStdString() + "; ";
        }
        return text.empty() ? "none" : text;
    }

    QString Root() const { return m_root.path(); }
    QString InstallFolder() const { return m_root.path() + "/install"; }
    QString HelperPath() const { return InstallFolder() + "/kuv-update"; }
    QString ProgramPath() const { return InstallFolder() + "/kuv"; }
    QString MarkerPath() const { return InstallFolder() + '/' + kMarker; }
    QString UpdateFolder() const { return m_root.path() + "/home/Update"; }
    QString DownloadPath() const { return UpdateFolder() + "/KUV.exe"; }
    QString SignaturePath() const { return UpdateFolder() + "/KUV.exe.sig"; }
    QString ReportPath() const { return UpdateFolder() + "/update.log"; }
    QString ProfilePath() const { return m_root.path() + "/config/VELQUOR/ZELMO.ini"; }

    static QByteArray OldProgram() { return StandInProgram(kOldProgram, kMarker); }
    static QByteArray NewProgram() { return StandInProgram(kNewProgram, kMarker); }
    // Which stand-in ran ("old", "new"), empty when none did yet.
    QByteArray StartedProgram() const { return ReadFile(MarkerPath()).trimmed(); }

    void SetUpdateSettings(const QString& server, const QString& publicKey)
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VELQUOR"), QStringLiteral("ZELMO"));
        settings.setValue(QStringLiteral("Update/Server"), server);
        settings.setValue(QStringLiteral("Update/PublicKey"), publicKey);
        settings.sync();
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool had;
    };
    QTemporaryDir m_root;
    std::vector<Saved> m_saved;
};
