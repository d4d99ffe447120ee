#pragma once
// GameSettings lives with the progress asset it points at.
#include "game/level/levels_data.h"
