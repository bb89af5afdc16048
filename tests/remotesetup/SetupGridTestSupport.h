// Shared parts of the setup grid tests: a page stand-in that records what
// its grid and editors send, and a configuration block with the information
// record of a DVR.
#pragma once

#include "remotesetup/CCellCombo.h"
#include "remotesetup/CMotionAreaEditor.h"
#include "remotesetup/CSetupGrid.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrRecords.h"
#include "platform/CMessageTarget.h"

#include "TestUtil.h"

#include <QWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

struct GridMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const GridMessage& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};

inline std::ostream& operator<<(std::ostream& out, const GridMessage& m)
{
    return out << "{" << m.msg << ", " << m.wParam << ", " << static_cast<long long>(m.lParam) << "}";
}

class GridRecorder : public QWidget, public CMessageTarget {
public:
    GridRecorder() { setFixedSize(640, 360); }
    std::vector<GridMessage> messages;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;

    std::vector<GridMessage> Of(UINT msg) const
    {
        std::vector<GridMessage> found;
        for (const GridMessage& m : messages) {
            if (m.msg == msg)
                found.push_back(m);
        }
        return found;
    }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_TIMER)
            return 0;
        messages.push_back({msg, wParam, lParam});
        if (onMessage)
            onMessage(msg, wParam, lParam);
        return 0;
    }
};

// A zeroed block and information record of a DVR of model (variant 0),
// PAL unless ntsc, with the setup right unless told otherwise.
struct GridDvr {
    std::unique_ptr<DvrConfigBlock> block = std::make_unique<DvrConfigBlock>();
    DvrInfoRecord info{};
    DWORD uniformFlags = 0;

    explicit GridDvr(int model, bool ntsc = false, bool setupRight = true, int variant = 0)
    {
        std::memset(block.get(), 0, sizeof(DvrConfigBlock));
        info.modelWord = static_cast<WORD>(model << 8 | variant);
        info.rights = setupRight ? DVR_RIGHT_CONFIG_WRITE : 0;
        reinterpret_cast<BYTE*>(&block->status)[10] = ntsc ? 1 : 0;
    }
    DvrCameraConfig& Camera() { return CameraConfig(*block); }
};

// A click on the cell that opens a choice editor, and the choice of the item
// with that data; false when no such editor or item.
inline bool ChooseCellData(CSetupGrid& grid, int row, int column, DWORD data)
{
    auto* combo = dynamic_cast<CCellCombo*>(grid.ClickCell(row, column));
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->GetItemData(i) == data) {
            combo->ChooseItem(i);
            return true;
        }
    }
    return false;
}

// A motion-area editor on page where the Record Setup page has it, reading
// the DVR's block and showing camera's area.
inline CMotionAreaEditor* ShowAreaEditor(GridDvr& dvr, QWidget& page, WORD camera)
{
    auto* editor = new CMotionAreaEditor;
    editor->SetContext(dvr.block.get(), &dvr.info);
    editor->Create(4030, &page, nullptr);
    editor->setGeometry(16, 14, CMotionAreaEditor::kWindowWidth, CMotionAreaEditor::kWindowHeight);
    editor->show();
    page.show();
    editor->SetCamera(camera);
    editor->PlaceArea();
    return editor;
}
