/*
 * Defines the one process-wide qdLowLevelFunctions object declared in the header.
 */
#include "common/helpers/cqdLowLevelFunctions.h"

cqdLowLevelFunctions qdLowLevelFunctions;
