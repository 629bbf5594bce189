#pragma once

#include <QByteArray>

namespace swf {

// A zlib stream of raw at the best compression level; empty on failure.
[[nodiscard]] QByteArray deflateBest(const QByteArray &raw);

} // namespace swf
