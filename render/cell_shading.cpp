#include "render/cell_shading.h"
