#pragma once

// Reading untrusted bytes front to back: every read is checked against what
// remains, and running past the end stops the reading with the reason given
// for that range. The caller catches Refusal and names the file.

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstring>

namespace swf {

// Why a reading stops.
struct Refusal {
    QString reason;
};

[[noreturn]] inline void refuse(const QString &reason)
{
    throw Refusal{reason};
}

[[noreturn]] inline void refuse(const char *reason)
{
    refuse(QString::fromLatin1(reason));
}

class ByteCursor {
public:
    // overrun: the reason a read past the end gives; a string that outlives the cursor.
    ByteCursor(QByteArrayView bytes, const char *overrun)
        : data_(bytes.data()), size_(bytes.size()), overrun_(overrun)
    {
    }

    [[nodiscard]] bool atEnd() const { return at_ == size_; }
    [[nodiscard]] qsizetype position() const { return at_; }

    std::uint8_t u8()
    {
        need(1);
        return static_cast<std::uint8_t>(data_[at_++]);
    }
    [[nodiscard]] std::uint8_t peek() const
    {
        need(1);
        return static_cast<std::uint8_t>(data_[at_]);
    }
    // Little-endian, as the fields of a SWF file.
    std::uint16_t u16()
    {
        const std::uint8_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (std::uint32_t(u16()) << 16);
    }
    // Big-endian, as the fields of a JPEG stream.
    std::uint16_t u16BigEndian()
    {
        const std::uint8_t high = u8();
        return static_cast<std::uint16_t>((high << 8) | u8());
    }
    void skip(qsizetype count)
    {
        need(count);
        at_ += count;
    }
    // Passes the bytes before the next `byte` (or all that remain) and returns their count.
    qsizetype skipTo(std::uint8_t byte)
    {
        if (at_ == size_)
            return 0; // and no memchr on the null of an empty range
        const void *found = std::memchr(data_ + at_, byte, static_cast<std::size_t>(size_ - at_));
        const qsizetype to = found ? static_cast<const char *>(found) - data_ : size_;
        const qsizetype passed = to - at_;
        at_ = to;
        return passed;
    }
    void seek(qsizetype position)
    {
        if (position < 0 || position > size_)
            refuse(overrun_);
        at_ = position;
    }
    // The next count bytes as a range of their own, with its own reason.
    ByteCursor take(qsizetype count, const char *overrun)
    {
        need(count);
        const ByteCursor part(QByteArrayView(data_ + at_, count), overrun);
        at_ += count;
        return part;
    }
    ByteCursor rest(const char *overrun) { return take(size_ - at_, overrun); }
    // A NUL-terminated string, without its NUL.
    QByteArrayView string()
    {
        const qsizetype length = skipTo(0);
        need(1); // the NUL
        ++at_;
        return QByteArrayView(data_ + at_ - 1 - length, length);
    }

private:
    void need(qsizetype count) const
    {
        if (count < 0 || count > size_ - at_)
            refuse(overrun_);
    }

    const char *data_;
    qsizetype size_;
    qsizetype at_ = 0;
    const char *overrun_;
};

// Bit fields, most significant bit first, from whole bytes of a ByteCursor;
// the record after them starts at the next byte.
class BitCursor {
public:
    explicit BitCursor(ByteCursor &bytes) : bytes_(bytes) {}

    std::uint32_t bits(int count) // count <= 32
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (left_ == 0) {
                byte_ = bytes_.u8();
                left_ = 8;
            }
            --left_;
            value = (value << 1) | ((byte_ >> left_) & 1u);
        }
        return value;
    }
    std::int32_t signedBits(int count) // count <= 31
    {
        if (count == 0)
            return 0;
        const std::uint32_t raw = bits(count);
        const std::uint32_t sign = 1u << (count - 1);
        return static_cast<std::int32_t>(static_cast<std::int64_t>(raw ^ sign) - sign);
    }

private:
    ByteCursor &bytes_;
    std::uint8_t byte_ = 0;
    int left_ = 0;
};

} // namespace swf
