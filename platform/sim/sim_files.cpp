// The simulated PC's file services are the POSIX ones; through their seam a test makes a
// chosen call fail.
#include "platform/shared/posix_files/file_seam.h"
#include "platform/sim/sim_pc.h"

namespace FileSeam {

// Counts the call and answers whether an armed fault takes it.
Fault Take(Service service) {
  SimPc::State& machine = SimPc::Machine();
  // A flush is counted when it happens (Flushed), not when the close asks for its fault.
  if (service != kServiceFlush) ++machine.service_calls[service];
  for (SimPc::FileFault& fault : machine.faults) {
    if (!fault.armed || fault.service != service) continue;
    if (fault.skip > 0) {
      --fault.skip;
      continue;
    }
    fault.armed = false;
    return Fault{true, fault.error};
  }
  return Fault{false, 0};
}

void Flushed(uint32_t count) { SimPc::Machine().service_calls[kServiceFlush] += count; }

}  // namespace FileSeam
