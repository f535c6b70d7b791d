// Decodes a batch on several threads while its results are handed on in
// input order, each as soon as it and every one before it are done.
#ifndef BZDECODE_TOOLS_CLI_RUN_IN_ORDER_H
#define BZDECODE_TOOLS_CLI_RUN_IN_ORDER_H

#include <cstddef>
#include <functional>

#include "output_format.h"

namespace bzcli {

// Calls work(i) for every i in [0, count) on jobs threads (jobs 1: on the
// calling thread alone, no thread is started) and emit(i, outcome) on the
// calling thread for i = 0, 1, ... in that order. work must be safe to
// call on several threads at once; emit need not be. No input more than
// 4 x jobs places past the last one emitted is started, so a long batch
// does not pile up finished outcomes behind one slow picture.
void RunInOrder(size_t count, int jobs, const std::function<FileOutcome(size_t)>& work,
                const std::function<void(size_t, const FileOutcome&)>& emit);

}  // namespace bzcli

#endif
