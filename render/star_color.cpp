#include "render/star_color.h"
