#include "photometry/photometry.h"
