// The GIL's release around the libraries' work, with a gate that tests use
// to prove the release without timing anything.
//
// A test arms the gate; the next call that releases the GIL then stops,
// already without the GIL, until another Python thread opens the gate. Had
// the call kept the GIL, no other Python thread could run to open it, so a
// test that opens the gate from the calling thread's neighbour shows the
// release by construction, however the threads are scheduled.
#ifndef BZDECODE_PYTHON_UNLOCKED_WORK_H
#define BZDECODE_PYTHON_UNLOCKED_WORK_H

#include <pybind11/pybind11.h>

namespace bzpy {

// Stops at the gate if it is armed (see AddGateFunctions), once the GIL is
// released; an unarmed gate costs one atomic load.
void PassGateUnlocked();

// Holds the GIL released for its lifetime, the gate passed first:
//   { UnlockedWork unlocked; code = Library(...); }
class UnlockedWork {
public:
    UnlockedWork() { PassGateUnlocked(); }
    UnlockedWork(const UnlockedWork&) = delete;
    UnlockedWork& operator=(const UnlockedWork&) = delete;

private:
    // Released before the constructor's body runs, so the gate is passed
    // without the GIL.
    pybind11::gil_scoped_release released_;
};

// Adds the gate's private functions to module:
//   _gate_arm()            the next UnlockedWork stops at the gate
//   _gate_wait_held() -> bool
//                          waits (without the GIL) until a call stops at the
//                          gate; False if none did in time
//   _gate_open() -> bool   lets the held call go on; True if it was still
//                          held, False if it had given up waiting
// A call waits at the gate for at most a few minutes and then goes on, so
// that a binding which kept the GIL fails such a test instead of hanging.
void AddGateFunctions(pybind11::module_& module);

}  // namespace bzpy

#endif
