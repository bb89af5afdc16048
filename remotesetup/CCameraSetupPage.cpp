/*
 * Builds the Camera Setup page: an information panel for the selected camera, the camera settings
 * grid and a live pane fed by the setup session. When the grid reports a changed cell or
 * selection, OnSettingChanged updates m_selected, moves the pane and the consumer mask to that
 * camera, refreshes the panel and picks the audio source. ReleaseLive hands the session's channels
 * back exactly once, whether the page is closed or destroyed first.
 */
#include "remotesetup/CCameraSetupPage.h"

#include "remotesetup/CCameraSettingsGrid.h"
#include "remotesetup/CameraSettingTexts.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/RemoteSetupPagePaint.h"

#include "services/AppGlobals.h"
#include "controls/FitWindowToText.h"
#include "controls/TreeItemData.h"
#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrSystemConfig.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ChannelConsumer.h"
#include "services/FavoriteLayout.h"
#include "services/ModelChannelCounts.h"
#include "services/ViewGlobals.h"
#include "platform/CodePage.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

// The pane's background while it waits for a picture.
constexpr COLORREF kPaneBackground = 0x8E7154;
constexpr int kPictureWidth = 352;
constexpr int kPictureHeight = 288;

const char* const kInfoLabels[CCameraSetupPage::kInfoRows] = {
    "Brightness :", "Contrast :", "Saturation :", "AGC :", "PTZ Controller :", "PTZ Port :", "PTZ ID :", "Camera Label :",
};

}  // namespace

CCameraSetupPage::CCameraSetupPage() : CRemoteSetupPage(kPageIndex, kTemplateId), m_font(MakeDialogFont())
{
    SetRemotePagePalette(this);
    if (const DvrInfoRecord* info = SetupDvrInfo()) {
        m_model = DvrModelNumber(*info);
        // The camera count is the model's, capped at the configuration's camera array, so rows
        // past it are never selected.
        m_cameras = std::min<int>(int(ModelChannelCounts(info->modelWord).cameras), DvrCameraConfig::kCameras);
    }

    m_captionText = QStringLiteral("Camera Information");
    m_infoGroup = PlaceControl(new QGroupBox(m_captionText, this), kInfoGroupId, QRect(392, 10, 310, 296), m_font);
    for (int k = 0; k < kInfoRows; ++k) {
        // Label and value ids interleave: row k uses kFirstValueId - 1 + 2k and kFirstValueId +
        // 2k, with rows 32 pixels apart from y 40, so row 7 sits at y 264.
        PlaceControl(new QLabel(QString::fromLatin1(kInfoLabels[k]), this), kFirstValueId - 1 + 2 * k, QRect(404, 40 + 32 * k, 120, 16), m_font);
        m_values[k] = PlaceControl(new QLabel(this), kFirstValueId + 2 * k, QRect(530, 40 + 32 * k, 160, 16), m_font);
    }
    auto* line = PlaceControl(new QFrame(this), 4019, QRect(12, 318, 690, 2), m_font);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The caption sits over the separator line; raised and filled, it hides the part of the line
    // behind its text.
    m_caption = PlaceControl(new QLabel(QStringLiteral("Camera Information "), this), kCaptionId, QRect(12, 310, 16, 16), m_font);
    m_caption->setAutoFillBackground(true);
    m_caption->raise();
    // The grid's first column takes its long caption from here.
    PlaceControl(new QLabel(QStringLiteral("CAM"), this), 4022, QRect(), m_font)->hide();
    m_grid = PlaceControl(new CCameraSettingsGrid(this), kGridId, QRect(12, 328, 690, 248), m_font);
    m_grid->Init();

    // The live pane: the setup session's, no channel until a camera is chosen.
    m_header.biWidth = kPictureWidth;
    m_header.biHeight = kPictureHeight;
    // 352 x 288 pixels at 4 bytes each, 405504 bytes.
    m_header.biSizeImage = DWORD(kPictureWidth * kPictureHeight * 4);
    m_pane.Create(0, this, &m_header);
    CAppDvrSession* session = Session();
    m_pane.SetSource(session, -1, CVideoPane::kLiveBank, false, kPaneBackground);
    m_pane.Place(kPaneRect.left(), kPaneRect.top(), kPaneRect.right() + 1, kPaneRect.bottom() + 1);
    if (session) {
        FavoriteLayout layout;
        for (int c = 0; c < ChannelConsumer::kChannels; ++c)
            layout.panes[c] = &m_pane;
        session->SetConsumerChannels(GlobalViewState->m_currentNode, kConsumerSetup, &layout);
        session->PushChannelMasks(kConsumerSetup);
    }
    ReadAudioChannels();
}

void CCameraSetupPage::ReadAudioChannels()
{
    const DvrConfigBlock* block = ConfigBlock();
    if (GlobalViewState && block)
        GlobalViewState->m_secondChannelMask = NetworkAudioMask(CameraConfig(*block));
}

bool CCameraSetupPage::HasSound(int camera) const
{
    // Only bits 0-31 exist in the mask, so any other camera, including -1 for none, has no sound.
    return GlobalViewState && camera >= 0 && camera < 32 && (GlobalViewState->m_secondChannelMask >> camera & 1);
}

CCameraSetupPage::~CCameraSetupPage()
{
    ReleaseLive();
}

CAppDvrSession* CCameraSetupPage::Session() const
{
    return GlobalViewState ? GlobalViewState->m_setupSession : nullptr;
}

QString CCameraSetupPage::InfoValue(int row) const
{
    return row >= 0 && row < kInfoRows ? m_values[row]->text() : QString();
}

// ---- The information panel -----------------------------------------------------

void CCameraSetupPage::RefreshInfo()
{
    const DvrConfigBlock* block = ConfigBlock();
    const int n = m_selected;
    // With no block or no camera selected, the panel returns to its plain title and empty values.
    if (!block || n < 0 || n >= DvrCameraConfig::kCameras) {
        m_infoGroup->setTitle(m_captionText);
        for (QLabel* value : m_values)
            value->clear();
        return;
    }
    const DvrCameraConfig& config = CameraConfig(*block);
    const CameraImageSettings& image = config.image[n];
    // Row 2 gives a title such as "Camera Information: #3 ".
    m_infoGroup->setTitle(QStringLiteral("%1: #%2 ").arg(m_captionText).arg(n + 1));
    m_values[0]->setText(BrightnessText(image.brightness));
    m_values[1]->setText(ContrastText(image.contrast));
    m_values[2]->setText(SaturationText(image.saturation));
    m_values[3]->setText(AgcText(image.agc, true));
    m_values[4]->setText(PtzControllerText(config.ptzController[n], true));
    m_values[5]->setText(PtzPortText(m_model, config.ptzPort[n], true));
    m_values[6]->setText(QString::number(config.ptzId[n]));
    m_values[7]->setText(FromCodePage(config.label[n], int(DvrCameraConfig::kLabelChars)));
}

// ---- Messages ---------------------------------------------------------------------

void CCameraSetupPage::OnPageFill()
{
    TranslateDialog(TemplateId(), this);
    // Read back after translation, so the numbered title in RefreshInfo uses the translated
    // caption.
    m_captionText = m_infoGroup->title();
    FitWindowToText(m_caption, m_font);
    RefreshInfo();
    m_grid->Retranslate();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void CCameraSetupPage::OnConfigBlockChanged()
{
    CRemoteSetupPage::OnConfigBlockChanged();
    // The view cleared the "ALL" bits with the new block.
    if (CCellCheckButton* all = m_grid->AllButton())
        all->SetCheck(false);
    m_grid->RefreshRows();
    ReadAudioChannels();
    if (GlobalViewState)
        GlobalViewState->m_selectedPane = m_selected;
    // The selection survives a new block; RefreshInfo then shows the new values for the same
    // camera.
    if (m_selected >= 0)
        m_grid->SetSelectedRow(m_selected);
    RefreshInfo();
    update();
}

void CCameraSetupPage::OnSettingChanged(int row, int column)
{
    // The "ALL" row and anything past the model's cameras count as no selection.
    m_selected = row >= 0 && row < m_cameras ? row : -1;
    CAppDvrSession* session = Session();
    // Column -1 is a row change: only then do the pane and the consumer mask move, e.g. row 3 sets
    // mask 0x8 and no selection sets 0.
    if (column == -1 && session) {
        if (GlobalViewState)
            GlobalViewState->m_selectedPane = m_selected;
        m_pane.SetSource(session, m_selected, CVideoPane::kLiveBank, false, kPaneBackground);
        m_pane.update();
        session->SetConsumerMask(kConsumerSetup, m_selected >= 0 ? 1u << m_selected : 0);
    }
    RefreshInfo();
    // Sound only from a camera that sends it.
    if (GlobalViewState)
        GlobalViewState->Navigation().SetAudioSource(HasSound(m_selected) ? session : nullptr, HasSound(m_selected) ? m_selected : -1);
}

LRESULT CCameraSetupPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_SETTING_CHANGED) {
        // The message carries the row in wParam and the column in lParam.
        OnSettingChanged(int(wParam), int(lParam));
        return 0;
    }
    return CRemoteSetupPage::OnMessage(msg, wParam, lParam);
}

void CCameraSetupPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The window colour is painted over the whole page on each paint.
    painter.fillRect(rect(), palette().window());
}

void CCameraSetupPage::closeEvent(QCloseEvent* event)
{
    ReleaseLive();
    CRemoteSetupPage::closeEvent(event);
}

void CCameraSetupPage::ReleaseLive()
{
    // closeEvent and the destructor both call this; the flag makes the second call return at once.
    if (m_released)
        return;
    m_released = true;
    m_selected = -1;
    // Editors go before the session checks, so they are destroyed even without a session.
    m_grid->DestroyEditors();
    MainViewState* view = GlobalViewState;
    CAppDvrSession* session = Session();
    if (!view || !session)
        return;
    view->Navigation().SetAudioSource(nullptr, -1);
    m_pane.Place(0, 0, 0, 0);
    session->SetConsumerMask(kConsumerSetup, 0);
    // 0xFFFF clears all 16 channel bits of the setup consumer before the masks are pushed.
    session->ClearConsumerChannels(kConsumerSetup, 0xFFFF);
    session->PushChannelMasks(kConsumerSetup);
    view->m_selectedPane = -1;
}
