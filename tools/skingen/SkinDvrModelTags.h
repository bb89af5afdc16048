// The labels the balloon's DVR model pictures carry under the DVR. The
// tree chooses a picture by the DVR's model (CDvrTreePane::ModelBitmap); a
// label that names channels names every camera count of the models and
// variants shown with it ("8/16CH"), and one that names none ("HD") says
// nothing of their count.
#pragma once

namespace skin {

struct DvrModelTag {
    unsigned id;      // the bitmap id
    const char* tag;  // the label under the DVR
};

inline constexpr DvrModelTag kDvrModelTags[] = {
    {5645, "4CH"},     // model 7: 4 cameras
    {5646, "8/16CH"},  // models 4-6: 16 cameras, their second variants 8
    {5647, "8/16CH"},  // models 3 and 9: the same
    {5648, "HD"},
};

}  // namespace skin
