// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The bodies of the fuzz targets, shared by the libFuzzer programs and the
// test that replays the corpus and every crash input. Each returns 0 and
// traps when an invariant fails.

// Reads the bytes as an exchange file; every record read, written back as a
// line and read again, gives the same line.
int fuzzExchangeReader(const std::uint8_t* data, std::size_t size);

// Opens the bytes as a collection file for reading and for writing, reads
// every record and runs the purge at open.
int fuzzCollectionOpen(const std::uint8_t* data, std::size_t size);

// Reads the bytes as an exchange file into a collection and runs the report
// the first byte chooses, with the options the second chooses, through
// qdz report's code: no usage error, a failure is told, a success is a PDF.
int fuzzReportRun(const std::uint8_t* data, std::size_t size);

// Reads the bytes as a picture file: an image within the bounds, or none
// with the reason.
int fuzzPictureLoader(const std::uint8_t* data, std::size_t size);
