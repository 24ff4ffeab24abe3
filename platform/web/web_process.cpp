// The program's end, its standard output and the screen images in the page.
#include "platform/platform.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/web/web_host.h"

namespace {

// The run allocates four screen images and frees none; a fifth request is refused, as a
// full heap would refuse it.
constexpr uint32_t kScreenImageCount = 4;
alignas(4) uint8_t g_images[kScreenImageCount][Platform::kScreenBytes];
uint32_t g_images_given = 0;

// Everything written to standard output, for the page; more than this is shown, not kept.
constexpr uint32_t kOutputCapacity = 4096;
uint8_t g_output[kOutputCapacity];
uint32_t g_output_length = 0;

}  // namespace

namespace Platform {

// Shown at the cursor as DOS shows it on the console.
void WriteStandardOutput(const uint8_t* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) {
    if (g_output_length < kOutputCapacity) g_output[g_output_length++] = bytes[i];
    PcModel::Teletype(bytes[i]);
  }
  host_present();
}

uint8_t* AllocateScreenImage() {
  if (g_images_given == kScreenImageCount) return nullptr;
  return g_images[g_images_given++];
}

void EndProgram(uint8_t status) {
  host_present();
  host_end(status, g_output, g_output_length);
  // The page never resumes the program after its end.
  __builtin_trap();
}

}  // namespace Platform
