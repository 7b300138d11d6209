/*
 * Holds one ExcepInfo per thread; reading it leaves an empty one, so old details are not reported
 * twice.
 */
#include "engine/automation/ErrorInfo.h"

#include <utility>

namespace automation {

namespace {
thread_local ExcepInfo t_errorInfo;
}

void SetErrorInfo(ExcepInfo info) {
    t_errorInfo = std::move(info);
}

ExcepInfo GetErrorInfo() {
    return std::exchange(t_errorInfo, ExcepInfo{});
}

} // namespace automation
