#pragma once

#include "io/error.h"

#include <QLocale>
#include <QString>

namespace swf {

// Bad input data or a failed file operation (the project's one error type).
using Error = tollendar::Error;

// A limit in a message, its digits grouped as English text writes them (16,777,215).
[[nodiscard]] inline QString groupedDigits(qint64 number)
{
    return QLocale(QLocale::English).toString(number);
}

} // namespace swf
