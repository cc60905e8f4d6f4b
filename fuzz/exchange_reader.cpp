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
    file.open(rt::ReadOnly | rt::DenyNone);
    if (rt::errorCode() != rt::NoError)
        __builtin_trap(); // a regular file of ours always opens
    std::string lines;
    file.set();
    for (file.next(); rt::errorCode() == rt::NoError; file.next())
        rt::DelimitedFile::formatRecord(exchangeLayout(), buffer, lines);
    if (rt::errorCode() != rt::NoRecordErr)
        __builtin_trap(); // reading never fails on content
    file.close();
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
