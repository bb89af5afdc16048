// The Event Search tab. Its search over the DVR's downloaded event log is
// not here yet: the page is empty and chooses nothing.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <QWidget>

class COpenFileDialog;

class CEventSearchPage : public QWidget {
public:
    static constexpr UINT kTemplateId = 5425;

    CEventSearchPage(COpenFileDialog* owner, QWidget* parent);

    // The file linked to the chosen event (none yet: empty).
    QString GetSelectedFile() const { return QString(); }
    // The event's seconds into its file and its camera bit (0 without one).
    int EventSeek() const { return 0; }
    DWORD EventCameraMask() const { return 0; }
};
