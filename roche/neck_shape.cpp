#include "roche/neck_shape.h"
