// The callback interfaces' out-of-line destructors, so each has one home for
// its type information inside the library.
#include "IFluvPlayCallback.h"
#include "IFluvRecordCallback.h"
#include "iFluvPlayFrmCallback.h"

IFluvPlayCallback::~IFluvPlayCallback() = default;
iFluvPlayFrmCallback::~iFluvPlayFrmCallback() = default;
IFluvRecordCallback::~IFluvRecordCallback() = default;

#include "_cFluvPlay3.h"
_cFluvPlay3::~_cFluvPlay3() = default;
