/*
 * Rethrows the exception in flight so that typed handlers can sort it into a FailureReason,
 * std::bad_alloc before its base class std::exception.
 */
#include "engine/batch/ExceptionFailure.h"

#include <exception>
#include <new>

FailureReason failureOfCurrentException() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return FailureReason::because(FailureKind::Other, FailureCause::OutOfMemory);
    } catch (const std::exception& error) {
        return FailureReason::of(FailureKind::Other, {}, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return FailureReason::of(FailureKind::Other);
    }
}
