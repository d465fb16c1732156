#include "roche/roche_potential.h"
