// The callback interfaces' out-of-line destructors, so each has one home for
// its type information inside the library.
#include "audio/engines/IFluvPlayCallback.h"
#include "audio/engines/IFluvRecordCallback.h"
#include "audio/engines/iFluvPlayFrmCallback.h"

IFluvPlayCallback::~IFluvPlayCallback() = default;
iFluvPlayFrmCallback::~iFluvPlayFrmCallback() = default;
IFluvRecordCallback::~IFluvRecordCallback() = default;

#include "audio/engines/_cFluvPlay3.h"
_cFluvPlay3::~_cFluvPlay3() = default;
