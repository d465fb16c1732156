#include "photometry/light_curve_file.h"
