#include "render/viewing_transform.h"
