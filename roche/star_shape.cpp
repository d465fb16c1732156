#include "roche/star_shape.h"
