#pragma once

#include "engine/channel_value.h"

#include <QColor>

class QWidget;

namespace kelmora {

// The element map of a frame capture: every identified element under the overlay root (the
// top-level widget of `root`) keyed by its element id, key or accessibility identifier, with
// its laid-out and painted rectangles in window coordinates, its identity, the texts a person
// reads on it and the colours its marked parts paint ("#rrggbb"). Synchronous; throws
// StateError for a paint owner without a part id ("visual_part_id_missing:<ref>") or a
// collection whose members differ ("paint_collection_members_not_homogeneous:<id>").
engine::ChannelMap keyedElementGeometry(const QWidget* root);

// "#" and six lowercase hexadecimal digits of red, green and blue.
QString colorHex(const QColor& color);

} // namespace kelmora
