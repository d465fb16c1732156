#pragma once
// The text the atlas list shows with an entry, composed by atlas_gen when it
// builds the table, from the entry's provenance, source and notes: where the
// values come from, in words a student understands. A source is cited without
// the places its copy was read from; an estimated entry names each estimated
// value and how it was obtained, read from the "<values> ESTIMATED <how>"
// statements of its notes.
#include <string>

#include "atlas/atlas_data.h"

namespace orv {

std::string ComposeAtlasTooltip(const AtlasEntry& e);

}  // namespace orv
