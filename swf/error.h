#pragma once

#include <QString>

#include <stdexcept>

namespace swf {

// Bad input data or a failed file operation. The message is meant for the
// user: it names the file and the reason.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

} // namespace swf
