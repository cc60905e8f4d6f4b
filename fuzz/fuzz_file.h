#pragma once

#include <cstddef>
#include <cstdint>
#include <QString>

// A file of this process's own in the temporary folder, holding one input.
QString fuzzInputFile(const char* suffix, const std::uint8_t* data, std::size_t size);
