#pragma once
// The one process-wide uniform pseudo-random generator on [0, 1). It is never
// reseeded, so every start of the program yields the same sequence: the
// granulation pattern and the "Random Binary Star" choices repeat from run to run.
namespace orv {

// Next number of the sequence, in single precision.
float nextRandom();

// Restores the start-up state of the sequence. Only tests call this, to compare
// runs "from start-up"; the program itself never does.
void resetRandomForTesting();

}  // namespace orv
