// The settings, one row each: where the form shows a setting and edits it, and which
// byte of the profile file holds it. The form and the record both read this one table, so the
// two cannot drift apart.
#pragma once

#include <stdint.h>

#include "editor/fixed_text.h"

namespace Editor {

// Its fields in the order that packs it tightest (the program image holds one per setting).
struct SettingRow {
  FixedText label;  // drawn at column 0; its "Game Max" figure is text only
  int32_t lower;    // the limits that the numeric field enforces
  int32_t upper;
  int32_t offset;  // the byte of the profile file
  uint8_t row;
  uint8_t value_column;
  uint8_t width;  // digits the numeric field holds
  uint8_t bias;   // the value shown is the stored byte + bias; a save writes value - bias
};

// In the order of the form, which is also the order of the reads on load.
inline constexpr SettingRow kSettings[] = {
    // label, lower, upper, offset, row, value column, width, bias
    // Mission is stored counting from 0 and shown counting from 1.
    {Fixed("Mission   :"), 2, 19, 29, 4, 12, 2, 1},                     // 0x1D
    {Fixed("Nukes     :"), 0, 21, 41, 5, 12, 2, 0},                     // 0x29
    {Fixed("Shield Level (Game Max  4) :"), 0, 255, 43, 9, 29, 3, 0},   // 0x2B
    {Fixed("Gun Power Up (Game Max 19) :"), 0, 255, 45, 10, 29, 3, 0},  // 0x2D
    {Fixed("Speed Up     (Game Max 19) :"), 0, 255, 47, 11, 29, 3, 0},  // 0x2F
    {Fixed("Rapid Fire   (Game Max 19) :"), 0, 255, 49, 12, 29, 3, 0},  // 0x31
    {Fixed("Spread Shot  (Game Max  4) :"), 0, 255, 51, 13, 29, 3, 0},  // 0x33
    {Fixed("Mega Laser Parts           :"), 0, 3, 65, 14, 29, 1, 0},    // 0x41
};

constexpr uint8_t kSettingCount = sizeof kSettings / sizeof kSettings[0];

}  // namespace Editor
