#include "dvrlib/PictureOptions.h"

// With no options, the fill is opaque black; otherwise any chosen colour is made opaque.
DWORD PictureFillColour(const PictureOptions* options)
{
    if (!options)
        return 0xFF000000;
    if (options->background == PICTURE_DEFAULT_MARGIN)
        return PICTURE_DEFAULT_BACKGROUND;
    return options->background | 0xFF000000;
}

const char* PictureDateFormat(BYTE dateFormat)
{
    static const char* const kFormats[3] = {"%y-%m-%d", "%d-%m-%y", "%m-%d-%y"};
    // The modulo maps every byte, so 4 gives "%d-%m-%y".
    return kFormats[dateFormat % 3];
}
