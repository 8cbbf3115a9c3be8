// All helper objects of the suite in one include.
#pragma once

#include "DebugConstants.h"
#include "IniFile.h"
#include "NameCheck.h"
#include "Prompter.h"
#include "QuendraPaths.h"
#include "RegistryStore.h"
#include "SerialDate.h"
#include "TextCodec.h"
#include "cqdControlFunctions.h"
#include "cqdDateFunctions.h"
#include "cqdFileFunctions.h"
#include "cqdGeneralFunctions.h"
#include "cqdLowLevelFunctions.h"
#include "cqdSettingsFunctions.h"
#include "cqdSystemFunctions.h"
