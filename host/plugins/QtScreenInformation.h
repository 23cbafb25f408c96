/*
 * Reads the screens from Qt on demand and keeps no state.
 */
#pragma once

#include "plugins/api/ScreenInformation.h"

class QtScreenInformation final : public ScreenInformation
{
public:
    QList<Screen> screens() const override;
};
