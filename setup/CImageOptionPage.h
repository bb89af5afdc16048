// The "Image Options" page of the setup dialog (every user): the 16-byte
// image-options block that says how every video pane draws, with a preview
// of a sample picture. Apply writes the block into OPTION_TABLE of both the
// work copy and the main file and puts it in force at once (SetImageOptions),
// whatever the setup dialog ends with.
//
// The block: byte 0 deblocking level (0-6), 1 stretch, 2 skip cameras with
// video loss, 3 text caption lines, 4 date order (0 Y-M-D, 1 D-M-Y, 2 M-D-Y),
// 5-8 the places of date, time, camera label and DVR name (0 none, else a
// position code: 0x10 top or 0x20 bottom, low two bits 0 left, 1 right,
// 2 centre), 9-11 reserved, 12-15 the margin colour 0x00RRGGBB
// (little-endian; 0xFFFFFFFF the default margin). UI thread only.
#pragma once

#include "setup/CSetupPage.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;

class CImageOptionPage : public CSetupPage {
public:
    static constexpr UINT kTemplateId = 5556;
    static constexpr UINT kSliderId = 4003;
    static constexpr UINT kPreviewId = 4004;
    static constexpr UINT kApplyId = 4005;
    static constexpr UINT kDefaultId = 4006;
    static constexpr UINT kFirstComboId = 4007;
    static constexpr UINT kSkipVideoLossId = 4013;
    static constexpr UINT kMenuId = 5595;
    static constexpr UINT kSampleBitmap = 5594;
    static constexpr UINT kCmdStretch = 32797;
    static constexpr UINT kCmdTextCaption = 32801;
    static constexpr UINT kCmdDefaultColor = 32802;
    static constexpr UINT kCmdCustomColor = 32803;
    static constexpr UINT kCmdFirstDateOrder = 32804;  // to 32806
    // The painting colour of the default margin (COLORREF).
    static constexpr COLORREF kDefaultMargin = 0x6A442D;
    static constexpr int kPositions = 6;

    using Block = std::array<BYTE, 16>;
    // The caption choice of each position (combo boxes 4007-4012, top left,
    // top centre, top right, bottom left, bottom centre, bottom right).
    enum Choice : BYTE { CHOICE_NONE = 0, CHOICE_DATE, CHOICE_TIME, CHOICE_CAMERA, CHOICE_DVR };
    using Choices = std::array<BYTE, kPositions>;

    explicit CImageOptionPage(QWidget* setupDialog);
    ~CImageOptionPage() override;

    // The block of the Default button (also a new OPTION_TABLE row's).
    static Block DefaultBlock();
    // The position code of each combo box, in combo box order.
    static BYTE PositionCode(int position);
    // Which combo box shows which caption: bytes 5-8 read as position codes
    // (a code that names no position is ignored).
    static Choices ChoicesOf(const Block& block);
    // Bytes 5-8 from the choices; later combo boxes win where two share a
    // caption (the page never lets that happen).
    static void StoreChoices(const Choices& choices, Block& block);
    // Bytes 12-15 as the preview paints them (COLORREF), and back.
    static COLORREF MarginPaintColour(const Block& block);
    static void StoreMarginColour(COLORREF colour, Block& block);
    // The preview's date and time texts.
    static QString PreviewDate(const QDate& date, int order);
    static QString PreviewTime(const QTime& time);

    // Copies the block in force into the working block (fromForce) and sets
    // every control from the working block.
    void LoadOptions(bool fromForce);
    void OnApply();
    void OnDefault();
    void OnCommand(UINT id);
    // A combo box took a new choice: no other one keeps the same caption.
    void OnCaptionChanged(int position);
    void OnCustomColor();
    // The context menu as it would open (checked items set); it deletes
    // itself when closed.
    QMenu* OpenMenu(const QPoint& globalPos);
    // Draws the preview (352 by 288) as the page shows it at that moment.
    QImage RenderPreview(const QDateTime& now) const;

    const Block& Working() const { return m_block; }
    QSlider* Slider() const { return m_slider; }
    QComboBox* Combo(int position) const { return m_combos[position]; }
    QCheckBox* SkipVideoLoss() const { return m_skip; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* DefaultButton() const { return m_default; }
    bool Stretch() const { return m_stretch; }
    bool TextCaption() const { return m_textCaption; }
    int DateOrder() const { return m_dateOrder; }

protected:
    void OnTreeRefresh() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Preview;
    void RedrawPreview();
    void FitCaptionCombos();
    void ReadChoices();

    Block m_block{};
    bool m_textCaption = true;
    bool m_stretch = false;
    COLORREF m_paintColour = kDefaultMargin;
    int m_dateOrder = 0;
    Choices m_choices{};
    QSlider* m_slider = nullptr;
    std::array<QComboBox*, kPositions> m_combos{};
    QCheckBox* m_skip = nullptr;
    Preview* m_preview = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_default = nullptr;
    QImage m_sample;
};
