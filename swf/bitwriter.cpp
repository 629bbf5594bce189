/*
 * Writes the number, string, rectangle and matrix fields of the format into a byte array. The
 * byte-aligned helpers append directly, while writeRect and writeMatrix first work out the
 * narrowest width that fits their values, then send the fields through a BitWriter. Its destructor
 * pads the last byte, so their output is whole only once they return.
 */
#include "swf/bitwriter.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace swf {

FrameRate FrameRate::fromDouble(double rate)
{
    assert(rate >= 0.0 && rate < 256.0);
    // 8.8 fixed point: 29.97 * 256 = 7672.32 gives 7672. The upper clamp keeps a rate such as
    // 255.999 from rounding to 65536, which would wrap to 0.
    return FrameRate{static_cast<std::uint16_t>(std::lround(std::clamp(rate, 0.0, 65535.0 / 256.0) * 256.0))};
}

int signedBitCount(std::int32_t value)
{
    if (value == 0)
        return 0;
    // The complement makes -4 into 3, so -4 needs 3 bits where 4 needs 4; unlike negation it
    // cannot overflow on the smallest value.
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? ~value : value);
    return std::bit_width(magnitude) + 1; // one more for the sign
}

int rectBitCount(const Rect &rect)
{
    return std::max({signedBitCount(rect.xMin.value), signedBitCount(rect.xMax.value),
                     signedBitCount(rect.yMin.value), signedBitCount(rect.yMax.value)});
}

int matrixScaleBitCount(const Matrix &matrix)
{
    return std::max(signedBitCount(matrix.scaleX), signedBitCount(matrix.scaleY));
}

int matrixTranslateBitCount(const Matrix &matrix)
{
    return std::max(signedBitCount(matrix.translateX.value), signedBitCount(matrix.translateY.value));
}

void appendU8(QByteArray &out, std::uint8_t value)
{
    out.append(static_cast<char>(value));
}

void appendU16(QByteArray &out, std::uint16_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void appendU32(QByteArray &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

void appendString(QByteArray &out, const QByteArray &utf8)
{
    out.append(utf8);
    out.append('\0');
}

void BitWriter::writeUnsigned(std::uint32_t value, int bits)
{
    assert(bits >= 0 && bits <= 32);
    assert(bits == 32 || (value >> bits) == 0);
    for (int i = bits - 1; i >= 0; --i) {
        pending_ = (pending_ << 1) | ((value >> i) & 1u);
        if (++pendingCount_ == 8) {
            out_.append(static_cast<char>(pending_ & 0xFF));
            pending_ = 0;
            pendingCount_ = 0;
        }
    }
}

void BitWriter::writeSigned(std::int32_t value, int bits)
{
    assert(bits >= signedBitCount(value));
    if (bits == 0)
        return;
    // Drops the copies of the sign above the field, which writeUnsigned would reject: -3 in 3 bits
    // becomes 5 (101). Width 32 is apart because shifting by 32 is undefined.
    const std::uint32_t mask = bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    writeUnsigned(static_cast<std::uint32_t>(value) & mask, bits);
}

void BitWriter::flush()
{
    // Nothing is pending after a full byte, so a second flush adds nothing.
    if (pendingCount_ > 0)
        writeUnsigned(0, 8 - pendingCount_);
}

void writeRect(QByteArray &out, const Rect &rect)
{
    const int bits = rectBitCount(rect);
    BitWriter writer(out);
    // Five bits hold a width up to 31, so each coordinate must lie in -2^30 to 2^30 - 1. With 0,
    // 2000, 0, 1000 the width is 12: 5 + 4 * 12 = 53 bits, padded to 7 bytes.
    writer.writeUnsigned(static_cast<std::uint32_t>(bits), 5);
    writer.writeSigned(rect.xMin.value, bits);
    writer.writeSigned(rect.xMax.value, bits);
    writer.writeSigned(rect.yMin.value, bits);
    writer.writeSigned(rect.yMax.value, bits);
}

void writeMatrix(QByteArray &out, const Matrix &matrix)
{
    BitWriter writer(out);
    writer.writeBit(matrix.hasScale);
    if (matrix.hasScale) {
        const int bits = matrixScaleBitCount(matrix);
        writer.writeUnsigned(static_cast<std::uint32_t>(bits), 5);
        writer.writeSigned(matrix.scaleX, bits);
        writer.writeSigned(matrix.scaleY, bits);
    }
    writer.writeBit(false); // HasRotate
    // Translation has its own width; when both parts are 0 it is 0 and no value bits follow.
    const int bits = matrixTranslateBitCount(matrix);
    writer.writeUnsigned(static_cast<std::uint32_t>(bits), 5);
    writer.writeSigned(matrix.translateX.value, bits);
    writer.writeSigned(matrix.translateY.value, bits);
}

} // namespace swf
