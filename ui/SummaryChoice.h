#pragma once

// What the user does with the summary at the end of a batch.
enum class SummaryChoice { Close, OpenFolder, RetryFailed };
