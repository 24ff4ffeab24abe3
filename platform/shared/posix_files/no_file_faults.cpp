// The POSIX file services as they are: no fault takes a call.
#include "platform/shared/posix_files/file_seam.h"

namespace FileSeam {

Fault Take(Service) { return Fault{false, 0}; }

void Flushed(uint32_t) {}

}  // namespace FileSeam
