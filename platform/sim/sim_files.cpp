// The simulated PC's file services: the POSIX ones, behind a seam that lets a test make a
// chosen call fail.
#include "platform/platform.h"
#include "platform/posix/dos_files.h"
#include "platform/sim/sim_pc.h"

namespace {

struct Injected {
  bool hit;
  uint16_t error;
};

// Counts the call and answers whether an armed fault takes it.
Injected TakeFault(SimPc::FileService service) {
  SimPc::State& machine = SimPc::Machine();
  ++machine.service_calls[service];
  for (SimPc::FileFault& fault : machine.faults) {
    if (!fault.armed || fault.service != service) continue;
    if (fault.skip > 0) {
      --fault.skip;
      continue;
    }
    fault.armed = false;
    return Injected{true, fault.error};
  }
  return Injected{false, 0};
}

}  // namespace

namespace Platform {

uint16_t FileOpenReadWrite(const uint8_t* path, uint8_t length, FileHandle& handle) {
  Injected fault = TakeFault(SimPc::kServiceOpen);
  if (fault.hit) return fault.error;
  return PosixDos::FileOpenReadWrite(path, length, handle);
}

uint16_t FileSeek(FileHandle handle, int32_t offset, uint8_t method, int32_t& position) {
  Injected fault = TakeFault(SimPc::kServiceSeek);
  if (fault.hit) return fault.error;
  return PosixDos::FileSeek(handle, offset, method, position);
}

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  Injected fault = TakeFault(SimPc::kServiceRead);
  if (fault.hit) {
    done = 0;
    return fault.error;
  }
  return PosixDos::FileRead(handle, buffer, count, done);
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  Injected fault = TakeFault(SimPc::kServiceWrite);
  if (fault.hit) {
    done = 0;
    return fault.error;
  }
  return PosixDos::FileWrite(handle, buffer, count, done);
}

uint16_t FileGetStamp(FileHandle handle, FileStamp& stamp) {
  Injected fault = TakeFault(SimPc::kServiceGetStamp);
  if (fault.hit) return fault.error;
  return PosixDos::FileGetStamp(handle, stamp);
}

uint16_t FileSetStamp(FileHandle handle, const FileStamp& stamp) {
  Injected fault = TakeFault(SimPc::kServiceSetStamp);
  if (fault.hit) return fault.error;
  return PosixDos::FileSetStamp(handle, stamp);
}

uint16_t FileClose(FileHandle handle) {
  Injected fault = TakeFault(SimPc::kServiceClose);
  // The flush happens inside the close: a fault for it is armed there, and the calls of the
  // service are the flushes that the close really did, not the looks for a fault.
  SimPc::State& machine = SimPc::Machine();
  const Injected flush = TakeFault(SimPc::kServiceFlush);
  --machine.service_calls[SimPc::kServiceFlush];
  if (flush.hit) PosixDos::FailNextFlush(flush.error);
  const uint32_t flushes_before = PosixDos::FlushCount();
  // A failed close still releases the file, as DOS does.
  uint16_t error = PosixDos::FileClose(handle);
  machine.service_calls[SimPc::kServiceFlush] += PosixDos::FlushCount() - flushes_before;
  return fault.hit ? fault.error : error;
}

uint16_t FileCheckUnchanged(FileHandle handle) {
  Injected fault = TakeFault(SimPc::kServiceCheckUnchanged);
  if (fault.hit) return fault.error;
  return PosixDos::FileCheckUnchanged(handle);
}

void RememberDirectory(DirectoryMark& mark) { PosixDos::RememberDirectory(mark); }

uint16_t ReturnToDirectory(const DirectoryMark& mark) {
  Injected fault = TakeFault(SimPc::kServiceReturnToDirectory);
  if (fault.hit) return fault.error;
  return PosixDos::ReturnToDirectory(mark);
}

uint16_t ChangeDirectory(const uint8_t* text, uint8_t length) {
  Injected fault = TakeFault(SimPc::kServiceChangeDirectory);
  if (fault.hit) return fault.error;
  return PosixDos::ChangeDirectory(text, length);
}

uint16_t GetFileAttributes(const uint8_t* name, uint8_t length, uint16_t& attributes) {
  Injected fault = TakeFault(SimPc::kServiceGetAttributes);
  if (fault.hit) return fault.error;
  return PosixDos::GetFileAttributes(name, length, attributes);
}

}  // namespace Platform
