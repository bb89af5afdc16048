// One point of an E-Map: a camera, a sensor or a link to another
// favourite's map, as a row of the favourite's FAV_<n> table holds it,
// with what the canvas keeps while it shows the point.
#pragma once

#include <QString>

#include <cstdint>

// CAM_TYPE of a map point.
enum EMapPointKind : std::int32_t { EMAP_CAMERA = 0, EMAP_LINK = 1, EMAP_SENSOR = 2 };

// INDEX of a map point's row: 0-24 a camera slot of the favourite.
constexpr std::int32_t kEMapLinkSlot = 100;
constexpr std::int32_t kEMapSensorSlot = 200;

struct EMapPoint {
    // CAM_ID: camera channel 1-16, sensor number from 1, or the linked
    // favourite's INDEX. A negative value is kept, loaded and saved but
    // neither drawn nor hit.
    std::int32_t channel = 0;
    // DVR_INDEX: the DVR's INDEX; for a link the linked favourite's INDEX.
    std::int32_t dvrIndex = 0;
    // DVR_MAC (six hexadecimal digits; two blanks for a link).
    QString dvrMac;
    std::int32_t kind = EMAP_CAMERA;
    // CAM_NAME: the text under the icon.
    QString label;
    // CAM_IMG: cell of the kind's icon strip (a negative value draws cell 0).
    std::int32_t iconCell = 0;
    // POS_X, POS_Y: position in picture pixels; the label is centred on it.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t slot = 0;
    // Position when the current drag began (editor).
    std::int32_t dragStartX = 0;
    std::int32_t dragStartY = 0;
    std::uint8_t selected = 0;
    // The camera or sensor cannot be shown now.
    std::uint8_t unavailable = 0;
    // 0 still; above 1 blinking; 1 left showing the event image.
    std::int32_t blinkCounter = 0;
};
