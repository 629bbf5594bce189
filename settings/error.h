#pragma once

#include <QString>
#include <stdexcept>

namespace tollendar {

// Bad data or a failed file operation. The message is for the user: it names
// the file and the reason, e.g. "Could not write /home/m/b.swf: Permission denied".
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

} // namespace tollendar
