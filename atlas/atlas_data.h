#pragma once
// The built-in atlas of 324 eclipsing binaries: the table generated at build time
// from atlas/atlas.csv (with the text the atlas list shows with each entry), and
// the procedure that writes it into the shared state.
#include <string>

namespace orv {

struct SimState;

// Where the six values of an entry come from.
enum class AtlasProvenance {
    Fixed,      // the values this atlas has always carried
    Published,  // a published light-curve solution
    Derived,    // partly computed from published masses, radii and orbital period
    Estimated,  // partly estimated; the notes say which values and how
    StandIn,    // no published solution: values typical of the neighbouring systems
};

// One catalogue entry. Lengths in units of the separation of the two star
// centres, the inclination in degrees, temperatures in kelvin.
struct AtlasEntry {
    const char* name;  // exactly as the list shows it, number in parentheses included
    double q;          // mass ratio m2/m1
    double incl;       // orbital inclination, degrees
    double r1, r2;     // polar radii of star 1 and star 2
    double t1, t2;     // effective temperatures, K
    AtlasProvenance provenance;
    const char* source;  // the publication or catalogue the values were taken from
    const char* notes;   // how the values were obtained from it
    const char* tooltip;  // AtlasTooltip's text, composed by the generator
};

// AtlasTable[i - 1] is atlas index i, for i = 1 .. AtlasTableSize.
extern const AtlasEntry AtlasTable[];
extern const int AtlasTableSize;

// Writes the atlas into the seven arrays of the shared state, entries 1 to
// AtlasTableSize in index order (index 0 holds nothing), and sets AtlasCount.
void AddStars(SimState& s);

// The text shown with list entry index (1 .. AtlasTableSize): where its values
// come from, in words a student understands. Empty for an index outside the atlas.
std::string AtlasTooltip(int index);

// The atlas index the random binary takes for a draw r in [0, 1) of the
// process-wide generator: floor(r count) + 1, so 1 .. count, each for an equal
// share of the draws (computed in single precision, as the draw is).
float RandomAtlasIndex(float r, int count);

// The text an atlas value takes in its parameter box: the general number form, so
// whole numbers show without a point ("82", "5800") and others in their shortest
// form ("1.997", "0.0005").
std::string AtlasValueText(double v);

}  // namespace orv
