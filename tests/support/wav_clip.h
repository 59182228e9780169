// A short WAV clip for the media tests: mono 16-bit PCM at 8000 Hz, a quiet square wave.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace QuorvexTest {

inline std::u16string WriteWavClip(const std::string& path, int ms) {
  auto put32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t rate = 8000, samples = rate * static_cast<uint32_t>(ms) / 1000;
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  put32(o, 36 + samples * 2);
  o.write("WAVEfmt ", 8);
  put32(o, 16);
  put16(o, 1);
  put16(o, 1);
  put32(o, rate);
  put32(o, rate * 2);
  put16(o, 2);
  put16(o, 16);
  o.write("data", 4);
  put32(o, samples * 2);
  for (uint32_t i = 0; i < samples; ++i) put16(o, static_cast<uint16_t>((i / 20) % 2 ? 800 : -800));
  return std::u16string(path.begin(), path.end());
}

}  // namespace QuorvexTest
