#pragma once

#include "app/core/model/turn_chunk.h"

namespace kelmora {

// Chunks of a conversation read from the data file held as their text there: the turns as the
// file's writer writes them inside their list, so a long unread history costs about its share of
// the file, and a save writes a chunk's text as it is while the chunk is unchanged. It carries
// every turn the reader decodes but one whose correction has a kind and an explanation and no
// English form, whose kind the file does not keep.
const TurnPacking& fileTurnPacking();

} // namespace kelmora
