#pragma once

// What the floor shows beside its tables that belongs to a feature above it: the online orders'
// panel. That feature sets it at start-up (the page factory); unset, the floor shows its tables
// alone. One per provider container.
#include "shell/Provider.h"

#include <functional>

class ProviderContainer;
class QWidget;

struct FloorPanels
{
    // Builds the panel at the right of the tables.
    std::function<QWidget*(QWidget* parent)> side;
};

extern const Provider<FloorPanels> floorPanelsProvider;

// The floor's body with the side panel, 320 wide, at its right while the window is at least
// 1280 wide; the body alone when no panel is set. Key of the panel's column: "floor-side-panel".
[[nodiscard]] QWidget* withFloorSidePanel(const FloorPanels& panels, QWidget* body, QWidget* parent);
