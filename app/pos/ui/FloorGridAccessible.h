#pragma once

// The floor grid to assistive technology: a list whose children are its tiles, each a button
// named after its table, described by its status and texts, pressed as a tap would.
class FloorGrid;

// Makes the accessible interfaces of floor grids (once per process).
void installFloorGridAccessibility();
