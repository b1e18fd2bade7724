// The per-retrace log (--frame-log): "<retrace> <mode> <frame_crc> <dac_crc> <t_us>".
#pragma once

#include <cstdint>
#include <string>

namespace framelog {

void Open(const std::string& file);
void Close();
void Retrace(uint32_t n, int mode, int64_t t);

}  // namespace framelog
