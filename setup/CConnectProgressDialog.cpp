/*
 * A fixed-size modal dialog that takes no input, shown while a connection is attempted and
 * animating a strip of frames that sweeps back and forth. SetTexts must come before DoModal,
 * because OnInitDialog builds the labels from the stored texts. DoModal runs OnInitDialog, which
 * starts the animation timer, and stops it after exec returns; timer ticks reach OnMessage, which
 * calls Step, and the event filter paints the current frame onto the picture widget.
 */
#include "setup/CConnectProgressDialog.h"

#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "controls/VirtualKeys.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"
#include "services/MonitorTable.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

// The strip of nine frames; a plain moving bar when the skin has no such
// bitmap.
QImage StripImage()
{
    if (SkinBitmapExists(CConnectProgressDialog::kStripBitmap))
        return LoadSkinBitmap(CConnectProgressDialog::kStripBitmap);
    // The fallback draws one light block per frame, 10 + 20f pixels into frame f, so stepping
    // through frames moves the block.
    constexpr int w = CConnectProgressDialog::kFrameWidth, h = CConnectProgressDialog::kFrameHeight;
    QImage strip(w * CConnectProgressDialog::kFrames, h, QImage::Format_RGB32);
    strip.fill(QColor(17, 56, 98));
    QPainter p(&strip);
    for (int f = 0; f < CConnectProgressDialog::kFrames; ++f)
        p.fillRect(f * w + 10 + f * 20, h / 2 - 6, 30, 12, QColor(230, 230, 230));
    return strip;
}

}  // namespace

CConnectProgressDialog::CConnectProgressDialog(QWidget* parent) : QDialog(parent) {}

CConnectProgressDialog::~CConnectProgressDialog() = default;

void CConnectProgressDialog::SetTexts(const QString& label, const QString& detail)
{
    m_label = label;
    m_detail = detail;
}

QString CConnectProgressDialog::LabelText() const
{
    // Before OnInitDialog this returns the stored text; afterwards, whatever the control shows.
    return m_labelControl ? m_labelControl->text() : m_label;
}

QString CConnectProgressDialog::DetailText() const
{
    return m_detailControl ? m_detailControl->text() : m_detail;
}

void CConnectProgressDialog::OnInitDialog()
{
    setWindowTitle(QStringLiteral("Attempting Connection"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(374, 178);
    // The rectangle starts with its top-left at the parent's centre, or at the origin without a
    // parent; CenterRectOnMonitor then centres it on the nearest monitor.
    QRect placement(parentWidget() ? parentWidget()->geometry().center() : QPoint(0, 0), size());
    CenterRectOnMonitor(placement, kMonitorCenter);
    move(placement.topLeft());

    const QFont font = MakeDialogFont();
    m_picture = new QWidget(this);
    m_labelControl = new QLabel(m_label, this);
    // Two lines of details (name and group, address and port): a one-line
    // edit box would scroll to their end and hide their beginning.
    m_detailControl = new QLabel(QString(m_detail).replace(QLatin1String("\r\n"), QLatin1String("\n")), this);
    m_detailControl->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_detailControl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_detailControl->setWordWrap(true);
    m_detailControl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    struct Place {
        QWidget* control;
        UINT id;
        QRect rect;
    };
    const Place places[] = {{m_picture, kPictureId, QRect(70, 14, 230, 60)},
                            {m_labelControl, kLabelId, QRect(14, 82, 346, 24)},
                            {m_detailControl, kDetailId, QRect(14, 118, 346, 46)}};
    for (const Place& p : places) {
        SetDlgCtrlID(p.control, p.id);
        p.control->setGeometry(p.rect);
        p.control->setFont(font);
    }
    m_picture->installEventFilter(this);
    m_strip.Create(StripImage(), kFrameWidth);
    m_frame = 0;
    m_forward = true;
    TranslateDialog(kTemplateId, this);
    SetTimer(kAnimationTimer, kAnimationMs);
    // It takes no input.
    setEnabled(false);
}

int CConnectProgressDialog::DoModal()
{
    OnInitDialog();
    const int result = exec();
    // The timer is stopped only after exec returns, whatever its result.
    KillTimer(kAnimationTimer);
    return result;
}

void CConnectProgressDialog::Step()
{
    if (m_forward) {
        // Frames run from 0 up to kFrames - 1 and back: with nine frames, forward turns after
        // reaching 8 and backward after reaching 0, so each end frame shows once per sweep.
        if (++m_frame > kFrames - 2)
            m_forward = false;
    } else if (--m_frame <= 0) {
        m_forward = true;
    }
    if (m_picture)
        m_picture->update();
}

LRESULT CConnectProgressDialog::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_TIMER && wParam == kAnimationTimer)
        Step();
    return 0;
}

bool CConnectProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::Paint) {
        QPainter painter(m_picture);
        // A frame index beyond the strip's image count draws nothing; the paint event is consumed
        // either way.
        if (m_frame < m_strip.GetImageCount())
            painter.drawImage(0, 0, m_strip.GetCell(m_frame));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CConnectProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape are swallowed so they cannot accept or reject the dialog.
    if (IsEnterOrEscape(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CConnectProgressDialog::closeEvent(QCloseEvent* event)
{
    // Only its owner ends it.
    event->ignore();
}
