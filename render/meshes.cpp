#include "render/meshes.h"
