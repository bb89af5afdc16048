/*
 * Builds the page's controls, keeps a working copy of the image-options block, and redraws a
 * preview from the working state. LoadOptions(true) copies the block in force and sets every
 * control from it. Stretch, text caption and date order change only members until OnApply folds
 * them back into the block. Margin colour goes into the block at once. OnApply writes the block to
 * both OPTION_TABLE files, puts it in force and reloads the controls from the stored block.
 */
#include "setup/CImageOptionPage.h"

#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include "controls/ControlWindows.h"
#include "controls/FitWindowToText.h"
#include "controls/TreeItemData.h"
#include "controls/SkinResources.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "services/AppGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT IDS_NO_TEXT = 61426;  // to 61430: No Text, Date, Time, Camera Label, DVR Name
constexpr UINT IDS_TEXT_CAPTION_LINE = 61347;

// Byte offsets into the 16-byte block; byte 0, the deblocking level, is used as a bare 0.
constexpr int kStretchByte = 1;
constexpr int kSkipByte = 2;
constexpr int kCaptionByte = 3;
constexpr int kDateOrderByte = 4;
constexpr int kFirstPlaceByte = 5;  // date, time, camera label, DVR name
constexpr int kColourByte = 12;
constexpr int kPreviewWidth = 352;
constexpr int kPreviewHeight = 288;

// Indexed by combo position (top left, top centre, top right, bottom left, bottom centre, bottom
// right): 0x10 or 0x20 gives the row, low bits 0 left, 2 centre, 1 right, which is why centre is
// 0x12 and right 0x11.
const BYTE kPositionCodes[CImageOptionPage::kPositions] = {0x10, 0x12, 0x11, 0x20, 0x22, 0x21};

// Bytes 12-15 as a little-endian DWORD; bytes FF FF FF FF give 0xFFFFFFFF, the default-margin
// marker.
DWORD ColourValue(const CImageOptionPage::Block& block)
{
    return DWORD(block[kColourByte]) | DWORD(block[kColourByte + 1]) << 8 | DWORD(block[kColourByte + 2]) << 16 |
           DWORD(block[kColourByte + 3]) << 24;
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Writes IMAGE of the one OPTION_TABLE row of a file; nothing when the file
// has no row.
bool WriteImageColumn(bool workCopy, const CImageOptionPage::Block& block)
{
    COptionTable options;
    if (FAILED(options.Open(QString(), workCopy)) || options.MoveFirst() != S_OK)
        return false;
    // The whole 16-byte block replaces the row's IMAGE bytes before SetData stores the row.
    std::memcpy(options.m_Image, block.data(), block.size());
    return SUCCEEDED(options.SetData());
}

}  // namespace

// The black frame the preview is drawn in.
class CImageOptionPage::Preview : public QWidget {
public:
    // Opaque painting skips clearing the background, as each paint draws the rendered image over
    // the widget.
    explicit Preview(CImageOptionPage* page) : QWidget(page), m_page(page) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Rendered at every paint with the current clock, so the date and time shown are those of
        // the moment of redrawing.
        p.drawImage(0, 0, m_page->RenderPreview(QDateTime::currentDateTime()));
    }

private:
    CImageOptionPage* m_page;
};

CImageOptionPage::CImageOptionPage(QWidget* setupDialog) : CSetupPage(setupDialog, kTemplateId)
{
    // RenderPreview draws this sample picture, so it is loaded before any control can trigger a
    // paint.
    m_sample = LoadSkinBitmap(kSampleBitmap);

    auto place = [](QWidget* control, UINT id, const QRect& rect) { PlaceControl(control, id, rect); };
    auto* frame = new QLabel(QStringLiteral("Image Options"), this);
    place(frame, 4000, QRect(14, 14, 592, 464));
    frame->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frame->setFrameShape(QFrame::Box);
    auto* deblocking = new QLabel(QStringLiteral("Deblocking :"), this);
    place(deblocking, 4001, QRect(116, 48, 144, 16));
    deblocking->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* ends = new QLabel(QStringLiteral("-") + QString(40, QLatin1Char(' ')) + QStringLiteral("+"), this);
    place(ends, 4002, QRect(278, 26, 180, 16));
    m_slider = new QSlider(Qt::Horizontal, this);
    place(m_slider, kSliderId, QRect(268, 44, 192, 30));
    // The slider's range is that of byte 0, the deblocking level.
    m_slider->setRange(0, 6);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_preview = new Preview(this);
    place(m_preview, kPreviewId, QRect(134, 136, 352, 286));
    m_apply = AddButton(QStringLiteral("Apply"), kApplyId, QRect(164, 522, 100, 28));
    m_default = AddButton(QStringLiteral("Default"), kDefaultId, QRect(356, 522, 100, 28));
    // Two rows of three, above and below the preview, in kPositionCodes order.
    const QRect comboRects[kPositions] = {QRect(134, 106, 96, 24), QRect(262, 106, 96, 24), QRect(390, 106, 96, 24),
                                          QRect(134, 428, 96, 24), QRect(262, 428, 96, 24), QRect(390, 428, 96, 24)};
    for (int i = 0; i < kPositions; ++i) {
        m_combos[i] = new QComboBox(this);
        place(m_combos[i], kFirstComboId + UINT(i), comboRects[i]);
        // Item k is string IDS_NO_TEXT + k, so a combo's current index equals its Choice value (0
        // none, 1 date … 4 DVR name).
        for (UINT id = IDS_NO_TEXT; id < IDS_NO_TEXT + 5; ++id)
            m_combos[i]->addItem(LoadLangString(id));
        // activated fires only on user choices, so the setCurrentIndex calls in LoadOptions and
        // OnCaptionChanged do not re-enter OnCaptionChanged.
        connect(m_combos[i], &QComboBox::activated, this, [this, i] { OnCaptionChanged(i); });
    }
    m_skip = new QCheckBox(QStringLiteral("Skip Video-Loss"), this);
    place(m_skip, kSkipVideoLossId, QRect(20, 484, 144, 20));
    m_skip->setLayoutDirection(Qt::RightToLeft);
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_default, &QPushButton::clicked, this, [this] { OnDefault(); });
    // The slider only redraws; its value reaches the block on Apply.
    connect(m_slider, &QSlider::valueChanged, this, [this] { RedrawPreview(); });
    m_preview->raise();

    // Loading needs every control built, since LoadOptions sets the slider, combos and checkbox;
    // combos are fitted after translation, so their widths follow the translated caption names.
    LoadOptions(true);
    TranslateDialog(static_cast<int>(kTemplateId), this);
    GrowWindowToText(ends);
    FitCaptionCombos();
}

void CImageOptionPage::FitCaptionCombos()
{
    // The six caption combos take the width of the widest caption name. Each
    // row stays centred on the preview; the gaps between the combos shrink,
    // down to kMinGap, before the row grows past the preview's edges.
    constexpr int kMinGap = 8;
    // Example: combos 96 wide, lacking 20, row from 134 to 485: span 352, width 116, gap max(8, 2)
    // = 8, left = 134 + (352 - 364) / 2 = 128, so the row runs 128 to 491, still centred.
    int lacking = 0;
    for (QComboBox* combo : m_combos)
        lacking = std::max(lacking, TextShortfall(combo));
    if (!lacking)
        return;
    // Rows start at combo 0 and combo 3.
    for (int row = 0; row < kPositions; row += 3) {
        const QRect first = m_combos[row]->geometry();
        const QRect last = m_combos[row + 2]->geometry();
        const int span = last.right() + 1 - first.left();
        const int width = first.width() + lacking;
        const int gap = std::max(kMinGap, (span - 3 * width) / 2);
        int left = first.left() + (span - (3 * width + 2 * gap)) / 2;
        for (int column = 0; column < 3; ++column, left += width + gap)
            m_combos[row + column]->setGeometry(left, first.top(), width, first.height());
    }
}

CImageOptionPage::~CImageOptionPage() = default;

// ---- The block ---------------------------------------------------------------

CImageOptionPage::Block CImageOptionPage::DefaultBlock()
{
    // Deblocking 3, no stretch, no skip, caption lines on, Y-M-D, date top left, time top right,
    // camera label bottom left, DVR name bottom right, default margin.
    return {3, 0, 0, 1, 0, 0x10, 0x11, 0x20, 0x21, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
}

BYTE CImageOptionPage::PositionCode(int position)
{
    // An out-of-range position gives 0, the "none" code.
    return position >= 0 && position < kPositions ? kPositionCodes[position] : 0;
}

CImageOptionPage::Choices CImageOptionPage::ChoicesOf(const Block& block)
{
    Choices choices{};
    // Positions no caption names stay CHOICE_NONE; since the codes are distinct, a caption lands
    // on at most one position. Example: byte 6 (time) = 0x11 puts CHOICE_TIME at position 2.
    for (int caption = 0; caption < 4; ++caption) {
        const BYTE code = block[size_t(kFirstPlaceByte + caption)];
        for (int i = 0; i < kPositions; ++i)
            if (code != 0 && kPositionCodes[i] == code)
                choices[size_t(i)] = BYTE(CHOICE_DATE + caption);
    }
    return choices;
}

void CImageOptionPage::StoreChoices(const Choices& choices, Block& block)
{
    // All four places are cleared first, so a caption no combo shows ends up 0.
    for (int caption = 0; caption < 4; ++caption)
        block[size_t(kFirstPlaceByte + caption)] = 0;
    for (int i = 0; i < kPositions; ++i) {
        const BYTE choice = choices[size_t(i)];
        // Example: position 4 (bottom centre) showing CHOICE_CAMERA (3) writes 0x22 into byte 5 +
        // 3 - 1 = 7.
        if (choice >= CHOICE_DATE && choice <= CHOICE_DVR)
            block[size_t(kFirstPlaceByte + choice - CHOICE_DATE)] = kPositionCodes[i];
    }
}

COLORREF CImageOptionPage::MarginPaintColour(const Block& block)
{
    const DWORD value = ColourValue(block);
    // Otherwise the bytes hold 0x00RRGGBB: bytes 33 22 11 00 give red 0x11, green 0x22, blue 0x33.
    if (value == 0xFFFFFFFF)
        return kDefaultMargin;
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

void CImageOptionPage::StoreMarginColour(COLORREF colour, Block& block)
{
    // Blue goes in byte 12 and red in byte 14; byte 15 is set to zero, so a stored colour is never
    // read back as the default marker.
    block[kColourByte] = GetBValue(colour);
    block[kColourByte + 1] = GetGValue(colour);
    block[kColourByte + 2] = GetRValue(colour);
    block[kColourByte + 3] = 0;
}

QString CImageOptionPage::PreviewDate(const QDate& date, int order)
{
    // Order 1 is D-M-Y, 2 is M-D-Y, any other value Y-M-D; 17 January 2001 with order 1 gives
    // "17-01-2001".
    switch (order) {
    case 1: return QString::asprintf("%02d-%02d-%04d", date.day(), date.month(), date.year());
    case 2: return QString::asprintf("%02d-%02d-%04d", date.month(), date.day(), date.year());
    default: return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
    }
}

QString CImageOptionPage::PreviewTime(const QTime& time)
{
    return QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
}

// ---- Loading and storing -----------------------------------------------------

void CImageOptionPage::LoadOptions(bool fromForce)
{
    // Without fromForce the working block stays as edited (Default, Apply).
    if (fromForce)
        std::memcpy(m_block.data(), ImageOptions, m_block.size());
    m_paintColour = MarginPaintColour(m_block);
    m_choices = ChoicesOf(m_block);
    m_dateOrder = m_block[kDateOrderByte];
    m_stretch = m_block[kStretchByte] != 0;
    m_textCaption = m_block[kCaptionByte] != 0;
    {
        // Blocking the slider's signals keeps setValue from redrawing; the preview is redrawn once
        // at the end.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(m_block[0]);
    }
    for (int i = 0; i < kPositions; ++i)
        m_combos[size_t(i)]->setCurrentIndex(m_choices[size_t(i)]);
    m_skip->setChecked(m_block[kSkipByte] != 0);
    RedrawPreview();
}

void CImageOptionPage::OnApply()
{
    // The skip byte in force is read before SetImageOptions replaces it, to see whether Apply
    // changed it.
    const BYTE skipBefore = ImageOptions[kSkipByte];
    const bool skip = m_skip->isChecked();
    // The combos are read again, so m_choices matches what they show.
    ReadChoices();
    m_block[kStretchByte] = m_stretch ? 1 : 0;
    StoreChoices(m_choices, m_block);
    m_block[0] = BYTE(m_slider->value());
    m_block[kDateOrderByte] = BYTE(m_dateOrder);
    m_block[kSkipByte] = skip ? 1 : 0;
    m_block[kCaptionByte] = m_textCaption ? 1 : 0;

    // Both files, so the change outlives the setup dialog's OK (which puts the
    // work copy in place) as well as its Cancel (which drops it).
    WriteImageColumn(true, m_block);
    WriteImageColumn(false, m_block);
    SetImageOptions(m_block.data());
    // Reloading rereads the members from the stored block, e.g. the paint colour from bytes 12-15.
    LoadOptions(false);

    // Only when the skip setting changed and the main view's current node is a DVR or favourite is
    // that node sent to the view again.
    if (skipBefore != m_block[kSkipByte] && GlobalViewState) {
        TreeItemData* node = GlobalViewState->m_currentNode;
        if (node && (node->IsDvr() || node->IsFavorite()))
            ::SendMessage(GlobalViewState->ViewTarget(), UM_VIEW_SELECT_NODE, reinterpret_cast<WPARAM>(node), node->IsDvr() ? 16 : 48);
    }
}

void CImageOptionPage::OnDefault()
{
    // Only the working block changes; nothing is written or put in force until Apply.
    m_block = DefaultBlock();
    LoadOptions(false);
}

void CImageOptionPage::OnTreeRefresh()
{
    // The page chosen again reloads from the block in force, dropping edits not applied.
    CSetupPage::OnTreeRefresh();
    LoadOptions(true);
}

void CImageOptionPage::ReadChoices()
{
    for (int i = 0; i < kPositions; ++i)
        m_choices[size_t(i)] = BYTE(std::max(0, m_combos[size_t(i)]->currentIndex()));
}

void CImageOptionPage::OnCaptionChanged(int position)
{
    if (position < 0 || position >= kPositions)
        return;
    const int choice = m_combos[size_t(position)]->currentIndex();
    // No Text may show at several positions; any other caption moves. Choosing Time at position 0
    // while position 2 shows Time sets position 2 to No Text.
    if (choice > CHOICE_NONE)
        for (int i = 0; i < kPositions; ++i)
            if (i != position && m_combos[size_t(i)]->currentIndex() == choice)
                m_combos[size_t(i)]->setCurrentIndex(CHOICE_NONE);
    ReadChoices();
    update();
    RedrawPreview();
}

void CImageOptionPage::OnCustomColor()
{
    COLORREF colour = m_paintColour;
    // A cancelled dialog leaves colour and block as they were.
    if (!CPrompt::ChooseColor(this, &colour))
        return;
    m_paintColour = colour;
    StoreMarginColour(colour, m_block);
    RedrawPreview();
}

void CImageOptionPage::OnCommand(UINT id)
{
    switch (id) {
    case kCmdStretch: m_stretch = !m_stretch; break;
    case kCmdTextCaption: m_textCaption = !m_textCaption; break;
    case kCmdDefaultColor:
        m_paintColour = kDefaultMargin;
        // All four bytes 0xFF is the default-margin marker.
        for (int b = 0; b < 4; ++b)
            m_block[size_t(kColourByte + b)] = 0xFF;
        break;
    case kCmdCustomColor: OnCustomColor(); return;
    case kCmdFirstDateOrder:
    case kCmdFirstDateOrder + 1:
    // The command's offset from kCmdFirstDateOrder is the date order, 0 to 2.
    case kCmdFirstDateOrder + 2: m_dateOrder = int(id - kCmdFirstDateOrder); break;
    // Unknown ids return without a redraw.
    default: return;
    }
    RedrawPreview();
}

// ---- Menu and preview --------------------------------------------------------

QMenu* CImageOptionPage::OpenMenu(const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    // The menu deletes itself when it closes, so the returned pointer is valid only while it is
    // open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [](QMenu* to, UINT id, const char* text, bool checked) {
        QAction* action = to->addAction(QString::fromLatin1(text));
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    add(menu, kCmdStretch, "Stretch", m_stretch);
    add(menu, kCmdTextCaption, "Text Caption", m_textCaption);
    QMenu* margin = menu->addMenu(QStringLiteral("Margin Color"));
    // Which colour item is checked comes from the block's bytes, not from m_paintColour.
    const bool defaultColour = ColourValue(m_block) == 0xFFFFFFFF;
    add(margin, kCmdDefaultColor, "Default Color", defaultColour);
    add(margin, kCmdCustomColor, "Custom Color", !defaultColour);
    QMenu* dates = menu->addMenu(QStringLiteral("Date Format"));
    // The samples follow date order 0 Y-M-D, 1 D-M-Y, 2 M-D-Y.
    const char* samples[3] = {"2001-01-17", "17-01-2001", "01-17-2001"};
    for (int k = 0; k < 3; ++k)
        add(dates, kCmdFirstDateOrder + UINT(k), samples[k], m_dateOrder == k);
    TranslateMenu(static_cast<int>(kMenuId), menu);
    // Each action's data carries its command id.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { OnCommand(action->data().toUInt()); });
    menu->popup(globalPos);
    return menu;
}

void CImageOptionPage::contextMenuEvent(QContextMenuEvent* event)
{
    OpenMenu(event->globalPos());
}

void CImageOptionPage::RedrawPreview()
{
    if (m_preview)
        m_preview->update();
}

QImage CImageOptionPage::RenderPreview(const QDateTime& now) const
{
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched, the sample fills the image; otherwise margin bands 24 high lie above and below a
    // 240-high picture (24 + 240 + 24 = 288).
    if (m_stretch) {
        p.drawImage(QRect(0, 0, kPreviewWidth, kPreviewHeight), m_sample);
    } else {
        p.fillRect(image.rect(), ToQColor(m_paintColour));
        p.drawImage(QRect(0, 24, kPreviewWidth, 240), m_sample);
    }
    p.setFont(MakeDialogFont());
    p.setPen(Qt::white);
    for (int i = 0; i < kPositions; ++i) {
        QString text;
        // The combos are read directly, so the preview follows a combo at once.
        switch (m_combos[size_t(i)]->currentIndex()) {
        case CHOICE_DATE: text = PreviewDate(now.date(), m_dateOrder); break;
        case CHOICE_TIME: text = PreviewTime(now.time()); break;
        case CHOICE_CAMERA: text = QStringLiteral("CAM-01"); break;
        case CHOICE_DVR: text = QStringLiteral("DVR"); break;
        default: continue;
        }
        // Example: position 4 (bottom centre) gets x = 10 + 105 = 115, y = 5 + 260 = 265, a box
        // 120 wide with centred text.
        const int x = 10 + 105 * (i % 3), y = 5 + 260 * (i / 3);
        const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        p.drawText(QRect(x, y, 120, 15), int(align[i % 3] | Qt::AlignVCenter | Qt::TextSingleLine), text);
    }
    if (m_textCaption) {
        QString lines;
        for (int n = 1; n <= 12; ++n)
            lines += QStringLiteral("%1 %2\n").arg(LoadLangString(IDS_TEXT_CAPTION_LINE)).arg(n);
        // Example: with a font 16 high, bottom = 24 + 192 = 216, so the lines fill a box from 36
        // down to 216; a negative height is clamped to 0.
        const int bottom = 24 + 12 * p.fontMetrics().height();
        p.drawText(QRect(10, 36, 332, std::max(0, bottom - 36)), int(Qt::AlignLeft | Qt::AlignTop), lines);
    }
    return image;
}
