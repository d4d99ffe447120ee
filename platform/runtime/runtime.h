#pragma once
// The scene graph, components, routines and the frame loop.
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/runtime/world.h"
