#pragma once

#include "io/error.h"

namespace swf {

// Bad input data or a failed file operation (the project's one error type).
using Error = tollendar::Error;

} // namespace swf
