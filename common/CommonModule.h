// The common module of every deliverable in one include.
#pragma once

#include "common/CommandLine.h"
#include "common/DebugLog.h"
#include "common/DecodeEscapes.h"
#include "common/FormatIsoDateTime.h"
#include "common/GetParameterValue.h"
#include "common/GetTempFile.h"
#include "common/IsArrayEmpty.h"
#include "common/ModuleIdentity.h"
#include "common/ProblemReport.h"
#include "common/ProperCase.h"
#include "common/RunMode.h"
#include "common/RunTimeErrors.h"
#include "common/StringToBytes.h"
#include "common/UpdateInfo.h"
#include "common/WriteIniValue.h"
#include "common/helpers/qdHelpers.h"
