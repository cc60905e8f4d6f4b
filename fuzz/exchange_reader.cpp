// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/record.h"
#include "exchange/exchange_file.h"
#include "fuzz_file.h"
#include "fuzz_targets.h"
#include "runtime/current_error.h"
#include "runtime/delimited_file.h"

#include <QByteArray>
#include <string>

namespace {

// Every record of an exchange file, each written back as a line.
std::string readBack(const QString& path)
{
    Record buffer;
    rt::DelimitedFile file(exchangeLayout(), buffer);
    file.setName(path);
    if (!file.open(rt::ReadOnly | rt::DenyNone) || !file.set())
        __builtin_trap(); // a regular file of ours always opens
    std::string lines;
    rt::Result read;
    while ((read = file.next()))
        rt::DelimitedFile::formatRecord(exchangeLayout(), buffer, lines);
    if (read.code() != rt::NoRecordErr)
        __builtin_trap(); // reading never fails on content
    if (!file.close())
        __builtin_trap(); // nothing was written
    return lines;
}

} // namespace

int fuzzExchangeReader(const std::uint8_t* data, std::size_t size)
{
    const std::string once = readBack(fuzzInputFile(".csv", data, size));
    const std::string twice = readBack(
        fuzzInputFile(".csv", reinterpret_cast<const std::uint8_t*>(once.data()), once.size()));
    if (once != twice)
        __builtin_trap();
    return 0;
}
