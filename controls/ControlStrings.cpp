/*
 * Keeps one loader in a function-local static, which SetControlStringLoader replaces and
 * LoadControlString calls when it is set.
 */
#include "controls/ControlStrings.h"

namespace {
ControlStringLoader& Loader()
{
    static ControlStringLoader loader;
    return loader;
}
}  // namespace

void SetControlStringLoader(ControlStringLoader loader)
{
    Loader() = std::move(loader);
}

QString LoadControlString(UINT id)
{
    return Loader() ? Loader()(id) : QString();
}
