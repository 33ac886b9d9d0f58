#include "engine/platform/JavaBridge.h"
