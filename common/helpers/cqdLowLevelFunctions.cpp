#include "cqdLowLevelFunctions.h"

cqdLowLevelFunctions qdLowLevelFunctions;
