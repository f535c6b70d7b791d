#include "unlocked_work.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace py = pybind11;

namespace bzpy {
namespace {

enum class GateState { Idle, Armed, Held, Opened, GaveUp };

// The one gate of the process, a test's only: the mutex guards the state,
// the atomic lets unarmed calls pass without taking the mutex.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    GateState state = GateState::Idle;
    std::atomic<bool> armed{false};
};

Gate& TheGate() {
    static Gate gate;
    return gate;
}

// Long enough for any scheduler, short enough that a binding that kept the
// GIL fails its test rather than stopping CI. These waits bound a failure
// only; a passing test never reaches them.
constexpr std::chrono::minutes kGiveUpAfter{3};

void Arm() {
    Gate& gate = TheGate();
    std::lock_guard<std::mutex> lock(gate.mutex);
    gate.state = GateState::Armed;
    gate.armed.store(true);
}

bool WaitHeld() {
    Gate& gate = TheGate();
    py::gil_scoped_release released;
    std::unique_lock<std::mutex> lock(gate.mutex);
    return gate.changed.wait_for(lock, kGiveUpAfter, [&] { return gate.state == GateState::Held; });
}

bool Open() {
    Gate& gate = TheGate();
    std::lock_guard<std::mutex> lock(gate.mutex);
    const bool wasHeld = gate.state == GateState::Held;
    gate.state = wasHeld ? GateState::Opened : GateState::Idle;
    gate.armed.store(false);
    gate.changed.notify_all();
    return wasHeld;
}

}  // namespace

void PassGateUnlocked() {
    Gate& gate = TheGate();
    if (!gate.armed.load()) return;
    std::unique_lock<std::mutex> lock(gate.mutex);
    if (gate.state != GateState::Armed) return;
    gate.armed.store(false);
    gate.state = GateState::Held;
    gate.changed.notify_all();
    if (!gate.changed.wait_for(lock, kGiveUpAfter, [&] { return gate.state == GateState::Opened; }))
        gate.state = GateState::GaveUp;
    else
        gate.state = GateState::Idle;
}

void AddGateFunctions(py::module_& module) {
    module.def("_gate_arm", &Arm, "tests only: the next call that releases the GIL stops at the gate");
    module.def("_gate_wait_held", &WaitHeld, "tests only: waits until a call stops at the gate");
    module.def("_gate_open", &Open, "tests only: lets the held call go on; whether it was still held");
}

}  // namespace bzpy
