/*
 * Draws a caption into each cell of a skinned button. Colours, offset and size come from
 * GetCaptionScheme for the strip id and the state. The base is built to post every event. Blinking
 * runs a timer whose WM_TIMER messages reach OnMessage and flip a phase, and the caption takes the
 * blink fill while both the flag and the phase are on. A left release first stops the blink
 * through BeforeRelease and then goes on to the base's click handling.
 */
#include "controls/CTextSkinButton.h"

#include "controls/DrawOutlinedText.h"

#include <QPainter>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

constexpr COLORREF kFunctionTabFill[7] = {RGB(26, 37, 66),    RGB(15, 39, 79),    RGB(16, 34, 61),  RGB(73, 99, 127),
                                          RGB(186, 229, 249), RGB(236, 249, 255), RGB(90, 136, 170)};
constexpr COLORREF kPanelTabFill[7] = {RGB(225, 225, 225), RGB(240, 240, 240), RGB(255, 255, 255), RGB(165, 174, 184),
                                       RGB(48, 48, 48),    RGB(24, 24, 24),    RGB(24, 24, 24)};
constexpr COLORREF kTreeTabFill[7] = {RGB(227, 231, 237), RGB(248, 249, 250), RGB(195, 204, 214), RGB(174, 162, 199),
                                      RGB(0, 34, 72),     RGB(0, 17, 35),     RGB(0, 15, 35)};

}  // namespace

// With false, presses and leaves are posted like clicks.
CTextSkinButton::CTextSkinButton() : CSkinButtonBase(false) {}

BOOL CTextSkinButton::Create(const QRect& rect, QWidget* parent, UINT id, UINT message)
{
    // Notify 0 falls back to the parent.
    CreateButton(rect, parent, id, message, 0);
    return TRUE;
}

void CTextSkinButton::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void CTextSkinButton::StartBlink()
{
    m_blinking = true;
    // The phase is not reset, so a restart continues from the last phase.
    SetTimer(kBlinkTimer, kBlinkMs);
}

void CTextSkinButton::StopBlink()
{
    if (!m_blinking)
        return;
    // The repaint restores the normal fill once blinking ends.
    m_blinking = false;
    KillTimer(kBlinkTimer);
    update();
}

void CTextSkinButton::BeforeRelease()
{
    m_blinking = false;
    // No update here; the base's release handling repaints afterwards.
    KillTimer(kBlinkTimer);
}

LRESULT CTextSkinButton::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_TIMER && wParam == kBlinkTimer) {
        m_blinkPhase = !m_blinkPhase;
        update();
    }
    return 0;
}

CaptionScheme CTextSkinButton::GetCaptionScheme(UINT id, UINT state, bool blinkOn, bool vertical)
{
    // State 7 (checked while disabled) falls back to 3, as in the base's paintEvent.
    const UINT cell = state > 6 ? kDisabled : state;
    // Cells 4 to 6 are the checked ones.
    const bool checked = cell >= 4;
    CaptionScheme s;
    switch (id) {
    case 3070:  // function-mode tabs
        s.fill = kFunctionTabFill[cell];
        s.outline = checked ? RGB(0, 17, 35) : kWhite;
        s.outlineTransparency = checked ? 140 : 180;
        s.x = 6;
        s.y = 3;
        s.size = 14;
        s.outlineRadius = 15;
        break;
    case 3090:  // vertical panel tabs
        s.fill = kPanelTabFill[cell];
        if (blinkOn)
            s.fill = cell <= 2 ? RGB(210, 8, 94) : cell == 3 ? RGB(97, 108, 120) : kWhite;
        s.outline = kBlack;
        s.outlineTransparency = cell == 3 ? 255 : 200;
        s.x = checked ? 3 : 2;
        s.y = 1;
        s.size = 12;
        s.outlineRadius = 10;
        if (checked) {
            s.shadow = kWhite;
            s.shadowOffset = 1;
            s.shadowTransparency = 50;
        }
        break;
    case 3401:  // DVR and favourite tree tabs
    case 3402:
        s.fill = kTreeTabFill[cell];
        s.outline = checked ? kWhite : RGB(0, 17, 35);
        s.outlineTransparency = checked ? 140 : 180;
        // The two tabs overlap and the chosen one lies on top: each caption
        // sits in the part of its tab the other never covers (the DVR tab's
        // left of the overlap, the favourite tab's right of it).
        s.x = id == 3401 ? -11 : 11;
        s.y = checked ? 6 : 5;
        s.size = 12;
        s.outlineRadius = 15;
        break;
    default:  // a tab of some other strip: light text with a dark outline
        s.fill = checked ? RGB(236, 249, 255) : RGB(200, 210, 224);
        s.outline = kBlack;
        s.outlineTransparency = 160;
        s.x = 0;
        s.y = 3;
        s.size = 12;
        s.outlineRadius = 12;
        break;
    }
    // State bit 1 (pressed; the disabled value 3 carries it as well).
    if (cell & kPressed) {
        s.size -= 1;
        if (!vertical)
            s.y += 1;
    }
    return s;
}

void CTextSkinButton::PaintCell(QPainter& painter, int cell)
{
    QImage picture = Images().GetCell(cell);
    if (picture.isNull())
        return;
    // Blink colours apply only while blinking and in the on phase.
    const CaptionScheme s = GetCaptionScheme(GetID(), static_cast<UINT>(cell), m_blinking && m_blinkPhase, Vertical);
    // The extent is measured along the caption's direction: height for vertical tabs, width
    // otherwise.
    const int extent = Vertical ? CellSize().height() : CellSize().width();
    DrawOutlinedText(picture, s.x, s.y, s.fill, s.outline, s.shadow, m_caption, QString::fromLatin1(kFace), s.size, 1,
                     Vertical, extent, s.fillTransparency, s.outlineTransparency, s.shadowTransparency,
                     s.outlineRadius, s.shadowOffset);
    // The caption is drawn into picture first, and the whole result is then painted at the origin.
    painter.drawImage(QPoint(0, 0), picture);
}
