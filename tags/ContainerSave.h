// Making room for the tag chunk of a RIFF WAVE, RF64 WAVE or AIFF/AIFC file.
#pragma once

#include <cstdint>

#include "tags/ContainerFormat.h"
#include "tags/TagStream.h"

namespace qm::tags {

// Both write to `output` the whole source file with room for the tag, and
// return a result code; on success `output` stands at the room's first byte.

// Adds a zero-filled tag chunk able to hold `new_size` + `padding` bytes after
// the last chunk.
int32_t AddID3Chunk(TStream& source, TStream& output, TContainer kind, int64_t new_size, int64_t padding);

// Enlarges the existing tag chunk, whose tag takes `old_size` bytes, so that
// it holds `new_size` + `padding` bytes in that tag's place; the chunk is
// zero-filled.
int32_t GrowID3Chunk(TStream& source, TStream& output, TContainer kind, int64_t new_size, int64_t padding,
                     int64_t old_size);

}  // namespace qm::tags
