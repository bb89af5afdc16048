#include "live/CEventReceiver.h"

#include "live/CKUVView.h"
#include "services/DvrAddressResolver.h"
#include "services/LiveLog.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include "controls/ControlWindows.h"
#include "db/CDbCompaction.h"
#include "db/CDbStatement.h"
#include "db/CJetSql.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "dvrlib/CEventListener.h"
#include "dvrlib/DvrLog.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "platform/CodePage.h"
#include "platform/Tick.h"
#include "services/AppGlobals.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::mutex g_settingsMutex;
CEventReceiver::Settings g_settings;

// Event text kinds (first byte, raised by 32) and their EVENT_TYPE.
constexpr char kTextMotion = '!';
constexpr char kTextSensor = '"';
constexpr char kTextSystem = '#';
constexpr int kTypeMotion = 18;
constexpr int kTypeSensor = 17;
constexpr int kTypeSystem = 20;
// DVR model code whose events name the sensor port.
constexpr int kSensorPortModel = 8;

// The six hexadecimal digits of a MAC text as a number, -1 for any other text.
int MacValue(const QString& text)
{
    if (text.size() != 6)
        return -1;
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    return ok ? value : -1;
}

int MacValue(const BYTE* mac)
{
    return (mac[0] << 16) | (mac[1] << 8) | mac[2];
}

// The address of a dotted text, 0 for anything else (names need a lookup).
DWORD DottedAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QRegularExpression(QStringLiteral("[^0-9.]"))))
        return 0;
    const DWORD address = ResolveDvrAddress(trimmed, DvrDirectorySettings());
    return address == kDirectoryQueryFailed ? 0 : address;
}

void SetMoment(const QDateTime& now, COleDateTime* date, COleDateTime* time)
{
    date->SetDate(now.date().year(), now.date().month(), now.date().day());
    time->SetTime(now.time().hour(), now.time().minute(), now.time().second());
}

std::int16_t Megabytes(DWORD bytes)
{
    return static_cast<std::int16_t>(bytes / 1000000u);
}

}  // namespace

// Names looked up on a worker thread; the results wait here for the
// receiver, which may be gone by then.
struct CEventReceiver::ResolveJob {
    std::mutex mutex;
    std::vector<std::pair<QString, DWORD>> results;  // name, address
    std::vector<std::pair<int, QString>> names;      // MAC value, name
};

void CEventReceiver::SetSettings(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settings = settings;
}

CEventReceiver::Settings CEventReceiver::GetSettings()
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_settings;
}

CEventReceiver::CEventReceiver(CEventListTable& table, HWND owner) : CAppDvrSession(0, -1, owner), m_table(table) {}

CEventReceiver::~CEventReceiver()
{
    ReportDropBursts(true);
    // Everything that still waits is written, batch after batch.
    while (!m_pending.empty() && StoreBatch()) {
    }
}

WORD CEventReceiver::ListenerPort() const
{
    return m_listener ? m_listener->GetPort() : 0;
}

LRESULT CEventReceiver::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // None of the session's own messages and timers apply here.
    if (msg == UM_FLUSH_EVENTS) {
        KillTimer(kRetryTimer);
        FlushEventRecords(wParam != 0);
    } else if (msg == WM_TIMER && (wParam == kRetryTimer || wParam == kFlushTimer)) {
        KillTimer(UINT(wParam));
        FlushEventRecords(false);
    } else if (msg == WM_TIMER && wParam == kDropTimer) {
        ReportDropBursts(false);
    } else if (msg == kResolvedMessage) {
        OnResolved(wParam);
    }
    return 0;
}

int CEventReceiver::UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3)
{
    if (group != SEV_PUSHED_EVENT)
        return CAppDvrSession::UserDefine(id, group, sub, p1, p2, p3);
    if (sub == kKnownPushSub && (GlobalOptions.m_SaveAac & 1) && p3)
        StoreAlarmEvent(static_cast<DWORD>(id), p1, *reinterpret_cast<const DvrStatusRecord*>(p3));
    return 0;
}

bool CEventReceiver::Start()
{
    LoadRegisteredMacs();
    return StartEventListener() != FALSE;
}

// ------------------------------------------------------------ registered DVRs

int CEventReceiver::LoadRegisteredMacs()
{
    m_registeredMacs.clear();
    m_addresses.clear();
    m_names.clear();
    std::vector<std::pair<int, QString>> names;
    std::vector<DvrRecord> rows;
    if (LoadDvrRows(&rows)) {
        // In the text order of the MACs (a MAC's first row names it), rows
        // of one MAC in the table's order.
        std::stable_sort(rows.begin(), rows.end(), [](const DvrRecord& a, const DvrRecord& b) {
            return FieldText(a.m_DvrMac) < FieldText(b.m_DvrMac);
        });
        for (const DvrRecord& dvr : rows) {
            // A DVR that never logged in has no MAC yet: nothing can match it.
            const int mac = MacValue(FieldText(dvr.m_DvrMac).trimmed());
            if (mac < 0)
                continue;
            if (m_registeredMacs.empty() || m_registeredMacs.back() != mac)
                m_registeredMacs.push_back(mac);
            m_names.try_emplace(mac, FieldText(dvr.m_DvrName).trimmed());
            const QString address = FieldText(dvr.m_DvrAddr).trimmed();
            if (const DWORD dotted = DottedAddress(address))
                m_addresses.emplace_back(mac, dotted);
            else if (!address.isEmpty())
                names.emplace_back(mac, address);
            // What the name gave last time serves until the new answer.
            if (const auto known = m_resolvedNames.find(address); known != m_resolvedNames.end())
                m_addresses.emplace_back(mac, known->second);
        }
    } else {
        qCWarning(lcLive, "the event receiver cannot read the registered DVRs; pushed events are dropped");
    }
    // The rows are in text order, which is the order of the values too
    // (upper and lower case may mix).
    std::sort(m_registeredMacs.begin(), m_registeredMacs.end());
    m_registeredMacs.erase(std::unique(m_registeredMacs.begin(), m_registeredMacs.end()), m_registeredMacs.end());

    // Names may take long (a directory asks up to four times): a worker
    // resolves them and the answers come back by message.
    ++m_resolveGeneration;
    m_resolveJob.reset();
    if (!names.empty()) {
        auto job = std::make_shared<ResolveJob>();
        job->names = names;
        m_resolveJob = job;
        QStringList distinct;
        for (const auto& entry : names)
            distinct << entry.second;
        distinct.removeDuplicates();
        const DvrDirectorySettings directory = LoadDvrDirectorySettings();
        const HWND self = GetSafeHwnd();
        const unsigned generation = m_resolveGeneration;
        std::thread([job, distinct, directory, self, generation] {
            for (const QString& name : distinct) {
                const DWORD address = ResolveDvrAddress(name, directory);
                if (address != 0 && address != kDirectoryQueryFailed) {
                    std::lock_guard<std::mutex> lock(job->mutex);
                    job->results.emplace_back(name, address);
                }
            }
            ::PostMessage(self, kResolvedMessage, WPARAM(generation), 0);
        }).detach();
    }
    UpdateListenerPeers();
    return static_cast<int>(m_registeredMacs.size());
}

void CEventReceiver::OnResolved(WPARAM generation)
{
    if (generation != m_resolveGeneration || !m_resolveJob)
        return;
    {
        std::lock_guard<std::mutex> lock(m_resolveJob->mutex);
        for (const auto& [name, address] : m_resolveJob->results) {
            m_resolvedNames[name] = address;
            for (const auto& [mac, dvrName] : m_resolveJob->names) {
                if (dvrName == name)
                    m_addresses.emplace_back(mac, address);
            }
        }
    }
    m_resolveJob.reset();
    UpdateListenerPeers();
}

void CEventReceiver::UpdateListenerPeers()
{
    if (!m_listener)
        return;
    // Each DVR once: its MAC with each address it may push from.
    std::vector<std::pair<int, DWORD>> senders = m_addresses;
    if (GlobalView) {
        for (const SessionEntry* entry : GlobalView->m_sessions) {
            if (entry && entry->session && entry->session->GetConnectionRecord().address)
                senders.emplace_back(MacValue(entry->session->GetMacText()), entry->session->GetConnectionRecord().address);
        }
    }
    std::sort(senders.begin(), senders.end());
    senders.erase(std::unique(senders.begin(), senders.end()), senders.end());
    std::vector<DWORD> peers;
    for (const auto& sender : senders)
        peers.push_back(sender.second);
    m_listener->SetRegisteredPeers(std::move(peers));
}

bool CEventReceiver::IsKnownSender(int mac, DWORD peer) const
{
    if (!std::binary_search(m_registeredMacs.begin(), m_registeredMacs.end(), mac))
        return false;
    if (std::find(m_addresses.begin(), m_addresses.end(), std::make_pair(mac, peer)) != m_addresses.end())
        return true;
    // The address a session of this DVR connected to (its name resolved).
    if (GlobalView) {
        const QString macText = QString::asprintf("%06X", unsigned(mac));
        for (const SessionEntry* entry : GlobalView->m_sessions) {
            if (entry && entry->session && entry->session->GetMacText() == macText && entry->session->GetConnectionRecord().address == peer)
                return true;
        }
    }
    return false;
}

bool CEventReceiver::TakeToken(DWORD peer, int mac)
{
    const Settings settings = GetSettings();
    const DWORD now = GetTickCount();
    const auto [it, added] = m_buckets.try_emplace(std::make_pair(peer, mac));
    Bucket& bucket = it->second;
    if (added) {
        bucket.tokens = settings.pushBurst;
    } else {
        const double refill = double(DWORD(now - bucket.tick)) * settings.pushesPerSecond / 1000.0;
        bucket.tokens = std::min(settings.pushBurst, bucket.tokens + refill);
    }
    bucket.tick = now;
    if (bucket.tokens < 1.0) {
        // Lost: counted in the sender's burst, which is told once it ends.
        ++m_droppedPushes;
        if (bucket.dropped++ == 0) {
            bucket.dropStart = now;
            qCInfo(lcLive, "pushed events from %u.%u.%u.%u (%06X) come faster than %g a second; those over it are dropped", peer >> 24,
                   (peer >> 16) & 255, (peer >> 8) & 255, peer & 255, unsigned(mac), settings.pushesPerSecond);
            SetTimer(kDropTimer, kDropCheckMs);
        }
        bucket.lastDrop = now;
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

void CEventReceiver::ReportDropBursts(bool force)
{
    const DWORD now = GetTickCount();
    bool open = false;
    // The bursts that ended together are told together: one opening of
    // the enciphered log and one commit, however many DVRs flooded.
    std::vector<ClientLogEntry> rows;
    for (auto& [sender, bucket] : m_buckets) {
        if (bucket.dropped == 0)
            continue;
        if (force || DWORD(now - bucket.lastDrop) >= kDropQuietMs || DWORD(now - bucket.dropStart) >= kDropReportMs) {
            rows.push_back(DropRow(sender.first, sender.second, bucket.dropped));
            bucket.dropped = 0;
        } else {
            open = true;
        }
    }
    WriteClientLogs(rows);
    if (!open)
        KillTimer(kDropTimer);
}

ClientLogEntry CEventReceiver::DropRow(DWORD peer, int mac, int count) const
{
    const QString address = QString::asprintf("%u.%u.%u.%u", peer >> 24, (peer >> 16) & 255, (peer >> 8) & 255, peer & 255);
    const double limit = GetSettings().pushesPerSecond;
    qCInfo(lcLive, "%d pushed events from %s (%06X) over its limit were dropped", count, qPrintable(address), unsigned(mac));
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(1, 2, GlobalView ? GlobalView->m_functionMode : -1, 0, 0, 0, 0, 0, 0);
    const auto name = m_names.find(mac);
    entry.m_DvrName = name != m_names.end() ? name->second : QString();
    entry.m_Address = address;
    entry.m_Mac = QString::asprintf("%06X", unsigned(mac));
    entry.m_Description = LoadLangString(OwnStrings::kPushesDropped);
    entry.m_Remark = LoadLangString(OwnStrings::kPushesDroppedRemark).arg(count).arg(limit);
    return entry;
}

void CEventReceiver::DropPush(const char* why, DWORD peer)
{
    // One line now and then: a flood must not flood the log as well.
    if (m_droppedPushes++ % 1000 == 0)
        qCInfo(lcLive, "pushed event from %u.%u.%u.%u dropped: %s (%d dropped so far)", peer >> 24, (peer >> 16) & 255, (peer >> 8) & 255,
               peer & 255, why, m_droppedPushes);
}

// ------------------------------------------------------------------ rows

void CEventReceiver::BuildPushedRow(int kind, const DvrStatusRecord& record, const QDateTime& now, EventListRecord* row)
{
    *row = EventListRecord{};
    SetMoment(now, &row->m_LocalDate, &row->m_LocalTime);
    row->m_RemoteDate = row->m_LocalDate;
    row->m_RemoteTime = row->m_LocalTime;
    row->m_EventType = static_cast<std::int16_t>(kind);
    row->m_HwModel = static_cast<std::int16_t>(record.hardwareModel);
    row->m_SwVersion = record.softwareVersion;
    row->m_SwVerPatch = record.softwarePatch;
    row->m_SystemRev = record.systemRevision;
    std::memcpy(row->m_DvrMac, record.mac, 3);
    std::memcpy(row->m_Temperature, record.temperature, 3);
    row->m_FanStatus = record.fanStatus;
    row->m_DeviceStatus = static_cast<std::int32_t>(record.deviceStatus);
    row->m_CameraStatus = static_cast<std::int16_t>(record.cameraStatus);
    row->m_MotionChannel = static_cast<std::int16_t>(record.motionMask);
    row->m_SensorChannel = static_cast<std::int16_t>(record.sensorMask);
    row->m_RecordVideo = static_cast<std::int16_t>(record.recordVideo);
    row->m_RecordAudio = record.recordAudio;
    row->m_HddStatus = record.diskStatus;
    row->m_HddStatusAlt = record.diskStatusAlt;
    row->m_HddSmart = record.diskSmart;
    row->m_HddError = record.diskError;
    for (int disk = 0; disk < 4; ++disk) {
        row->m_IntHddSize[disk] = Megabytes(record.diskSize[disk]);
        row->m_ExtHddSize[disk] = Megabytes(record.diskSize[4 + disk]);
        row->m_IntHddFree[disk] = Megabytes(record.diskFree[disk]);
        row->m_ExtHddFree[disk] = Megabytes(record.diskFree[4 + disk]);
    }
    row->m_SensorPort = record.ioExtension;
}

bool CEventReceiver::BuildTextRow(const char* text, const DvrInfoRecord& info, const QDateTime& now, EventListRecord* row)
{
    *row = EventListRecord{};
    const BYTE* t = reinterpret_cast<const BYTE*>(text);
    // The channel of a motion or sensor text; one the DVR cannot have marks none.
    const WORD channelBit = t[1] < 16 ? WORD(1u << t[1]) : 0;
    switch (text[0]) {
    case kTextMotion:
        row->m_EventType = kTypeMotion;
        row->m_MotionChannel = static_cast<std::int16_t>(channelBit);
        break;
    case kTextSensor:
        row->m_EventType = kTypeSensor;
        row->m_SensorChannel = static_cast<std::int16_t>(channelBit);
        break;
    case kTextSystem:
        row->m_EventType = static_cast<std::int16_t>(t[1] * 256 + kTypeSystem);
        break;
    default:
        return false;
    }
    SetMoment(now, &row->m_LocalDate, &row->m_LocalTime);
    // The DVR's own moment when its bytes make one; else the local moment.
    const int year = t[2] + 2000;
    const QDate date(year, t[3], t[4]);
    if (date.isValid() && t[5] < 24 && t[6] < 60 && t[7] < 60) {
        row->m_RemoteDate.SetDate(year, t[3], t[4]);
        row->m_RemoteTime.SetTime(t[5], t[6], t[7]);
    } else {
        qCInfo(lcLive, "event text with the moment %u-%u-%u %u:%u:%u out of range: the local moment is stored", year, t[3], t[4], t[5], t[6],
               t[7]);
        row->m_RemoteDate = row->m_LocalDate;
        row->m_RemoteTime = row->m_LocalTime;
    }
    row->m_HwModel = static_cast<std::int16_t>(info.modelWord);
    row->m_SwVersion = info.version;
    row->m_SwVerPatch = info.version2;
    std::memcpy(row->m_DvrMac, info.mac, 3);
    row->m_CameraStatus = static_cast<std::int16_t>(info.signalMask);
    row->m_SensorPort = (info.modelWord >> 8) == kSensorPortModel ? 1 : 0;
    return true;
}

QString CEventReceiver::ChannelTitles(const BYTE* mac, WORD mask)
{
    if (!GlobalView || !mask)
        return QString();
    const QString macText = QString::asprintf("%02X%02X%02X", mac[0], mac[1], mac[2]);
    for (const SessionEntry* entry : GlobalView->m_sessions) {
        if (!entry || !entry->session || entry->session->GetMacText() != macText)
            continue;
        const DvrInfoRecord* info = entry->session->GetDvrInfo();
        if (!info)
            return QString();
        QStringList titles;
        for (int channel = 0; channel < 16; ++channel) {
            if (mask & (1u << channel))
                titles << FromCodePage(info->titles[channel], int(sizeof info->titles[channel]));
        }
        return titles.join(QStringLiteral(", "));
    }
    return QString();
}

// ------------------------------------------------------------------ events

bool CEventReceiver::StoreAlarmEvent(DWORD peer, int kind, const DvrStatusRecord& record)
{
    const int mac = MacValue(record.mac);
    if (!std::binary_search(m_registeredMacs.begin(), m_registeredMacs.end(), mac)) {
        DropPush("no registered DVR has its MAC", peer);
        return false;
    }
    if (!IsKnownSender(mac, peer)) {
        DropPush("not the address of the DVR with its MAC", peer);
        return false;
    }
    if (!TakeToken(peer, mac))
        return false;
    EventListRecord row;
    BuildPushedRow(kind, record, QDateTime::currentDateTime(), &row);
    SetFieldText(row.m_EventDesc, ChannelTitles(record.mac, WORD(record.motionMask)));
    Enqueue(row);
    // (Started again it would wait its whole period anew and, under a
    // steady stream of events, never blink.)
    if (GlobalView && GlobalView->m_panelMode != 2 && !GlobalView->m_panelTabs[2].IsBlinking())
        GlobalView->m_panelTabs[2].StartBlink();
    return true;
}

void CEventReceiver::QueueEventRecord(int sessionId, const char* text)
{
    if (!GlobalView || !text)
        return;
    SessionEntry* entry = GlobalView->FindSessionById(sessionId);
    const DvrInfoRecord* info = entry && entry->session ? entry->session->GetDvrInfo() : nullptr;
    if (!info)
        return;
    EventListRecord row;
    if (!BuildTextRow(text, *info, QDateTime::currentDateTime(), &row))
        return;
    SetFieldText(row.m_EventDesc, ChannelTitles(info->mac, WORD(row.m_MotionChannel)));
    Enqueue(row);
}

void CEventReceiver::Enqueue(EventListRecord row)
{
    if (m_pending.size() >= kMaxPending) {
        qCWarning(lcLive, "%zu events wait to be stored; one more dropped", m_pending.size());
        return;
    }
    m_pending.push_back(row);
    if (!m_flushPosted) {
        m_flushPosted = true;
        const DWORD since = GetTickCount() - m_lastFlushTick;
        if (since >= kFlushIntervalMs)
            PostMessage(UM_FLUSH_EVENTS, 0, 0);
        else
            SetTimer(kFlushTimer, std::max<UINT>(1, UINT(kFlushIntervalMs - since)));
    }
}

// ------------------------------------------------------------------ table

bool CEventReceiver::EnsureTableOpen()
{
    if (m_table.IsOpen())
        return true;
    m_nextIndex = -1;
    const HRESULT hr = m_table.Open();
    if (FAILED(hr))
        qCWarning(lcLive, "the event list of %s cannot be opened (0x%08x); %zu events wait", EVENT_DB_FILE, unsigned(hr), m_pending.size());
    return SUCCEEDED(hr);
}

std::int32_t CEventReceiver::ReadNextIndex()
{
    CDbStatement max;
    const QString sql =
        QStringLiteral("SELECT MAX(%1) FROM %2").arg(CJetSql::QuoteName(QStringLiteral("INDEX")), CJetSql::QuoteName(QLatin1String(EVENT_LIST_TABLE)));
    if (FAILED(max.Prepare(m_table.Session(), sql)) || max.Step() != S_OK || max.IsNull(0))
        return 0;
    return static_cast<std::int32_t>(max.Int(0) + 1);
}

void CEventReceiver::FlushEventRecords(bool reopen)
{
    m_flushPosted = false;
    KillTimer(kFlushTimer);
    if (reopen) {
        // The compacted copy a worker made takes the file's place while
        // nothing of ours holds it open.
        m_table.Close();
        const HRESULT hr = CDbCompaction::CommitParked(DatabasePath(QString::fromLatin1(EVENT_DB_FILE)));
        if (FAILED(hr))
            qCWarning(lcLive, "%s cannot be compacted (0x%08x); it stays as it was", EVENT_DB_FILE, unsigned(hr));
        m_nextIndex = -1;
        EnsureTableOpen();
    }
    const bool stored = (!m_pending.empty() || m_deleteLeft > 0) && StoreBatch();
    if (!m_pending.empty() || (stored && m_deleteLeft > 0)) {
        if (stored) {
            // The rest on the next turn, after whatever else waits.
            m_flushPosted = true;
            PostMessage(UM_FLUSH_EVENTS, 0, 0);
        } else {
            // Rows the table did not take (it would not open or write) are
            // tried again in a while, even when no further event comes.
            SetTimer(kRetryTimer, kRetryMs);
        }
    }
    m_lastFlushTick = GetTickCount();
    if (GlobalView && GlobalView->m_openPage && IsWindow(HwndOf(GlobalView->m_openPage)))
        ::PostMessage(HwndOf(GlobalView->m_openPage), UM_EVENTS_STORED, 0, 0);
}

bool CEventReceiver::StoreBatch()
{
    if (!EnsureTableOpen())
        return false;
    QElapsedTimer spent;
    spent.start();
    // A table opened again (by the page too) may hold rows written by
    // another connection meanwhile.
    if (m_nextIndex < 0 || m_table.RowChanges().layout != m_indexLayout) {
        m_nextIndex = ReadNextIndex();
        m_indexLayout = m_table.RowChanges().layout;
    }
    const std::size_t batch = std::min(m_pending.size(), kFlushBatchRows);
    // Room for the batch: the oldest kDeleteRows rows go, a part of them
    // each turn; the batch waits until it fits.
    if (m_deleteLeft == 0 && m_table.RowCount() > 0 && m_table.RowCount() + static_cast<LONG>(batch) > kMaxRows)
        m_deleteLeft = kDeleteRows;
    if (m_deleteLeft > 0) {
        const LONG chunk = std::min(m_deleteLeft, kDeleteChunkRows);
        const HRESULT hr = m_table.DeleteFirstRows(chunk);
        if (FAILED(hr)) {
            qCWarning(lcLive, "the oldest events cannot be deleted (0x%08x)", unsigned(hr));
            m_deleteLeft = 0;
        } else {
            m_deleteLeft = m_table.RowCount() > 0 ? m_deleteLeft - chunk : 0;
            if (m_table.RowCount() + static_cast<LONG>(batch) > kMaxRows)
                return true;  // the rows are written once there is room
        }
    }
    if (batch == 0)
        return true;
    // The rows go through the table's record, which the page shows: it
    // gets back what it held.
    const EventListRecord shown = m_table.Rec();
    HRESULT hr = m_table.BeginTransaction();
    std::int32_t index = m_nextIndex;
    std::size_t written = 0;
    while (SUCCEEDED(hr) && written < batch && (written == 0 || spent.elapsed() < qint64(kFlushBudgetMs))) {
        m_table.Rec() = m_pending[written++];
        m_table.m_Index = index++;
        hr = m_table.Insert();
    }
    m_table.Rec() = shown;
    if (SUCCEEDED(hr))
        hr = m_table.CommitTransaction();
    if (FAILED(hr)) {
        // Nothing of this batch is in the file; the rows wait for the
        // next turn, and the table is read again to match the file.
        qCWarning(lcLive, "%zu events cannot be stored now (0x%08x); they wait", m_pending.size(), unsigned(hr));
        m_table.RollbackTransaction();
        m_table.Close();
        m_nextIndex = -1;
        return false;
    }
    m_nextIndex = index;
    m_storedRows += long(written);
    m_largestBatch = std::max(m_largestBatch, written);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(written));
    return true;
}
