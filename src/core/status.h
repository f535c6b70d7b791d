// The outcome of a stage that can fail. Stages that always succeed return
// nothing; stages that measure something return the measurement.
#ifndef BZDECODE_CORE_STATUS_H
#define BZDECODE_CORE_STATUS_H

namespace bz {

enum class Status {
    Ok,      // the stage did its work; its outputs are set
    Failed,  // no symbol can be read from here on (its contract says what is untouched)
};

}  // namespace bz

#endif
