#pragma once

#include "common/FailureReason.h"

#include <QString>

// What a reason's cause says, made from the reason's fields: in English for the command line and
// the report, in Chinese for the window. Empty for FailureCause::None.
QString englishCause(const FailureReason& reason);
QString chineseCause(const FailureReason& reason);
