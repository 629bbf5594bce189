#pragma once

#include "swf/units.h"

#include <QByteArray>

#include <cstdint>

namespace swf {

// Bits needed for value as a two's-complement field (0 needs none, -1 one).
[[nodiscard]] int signedBitCount(std::int32_t value);
// The bit count of a RECT's fields: the widest of the four.
[[nodiscard]] int rectBitCount(const Rect &rect);
[[nodiscard]] int matrixScaleBitCount(const Matrix &matrix);
[[nodiscard]] int matrixTranslateBitCount(const Matrix &matrix);

// Little-endian integers, as every byte-aligned field of the format.
void appendU8(QByteArray &out, std::uint8_t value);
void appendU16(QByteArray &out, std::uint16_t value);
void appendU32(QByteArray &out, std::uint32_t value);
// A NUL-terminated UTF-8 string.
void appendString(QByteArray &out, const QByteArray &utf8);

// Writes bit fields most significant bit first, as the format packs them.
// The last partial byte is padded with zero bits by flush() or on destruction.
class BitWriter {
public:
    explicit BitWriter(QByteArray &out) : out_(out) {}
    BitWriter(const BitWriter &) = delete;
    BitWriter &operator=(const BitWriter &) = delete;
    ~BitWriter() { flush(); }

    void writeUnsigned(std::uint32_t value, int bits);
    void writeSigned(std::int32_t value, int bits);
    void writeBit(bool bit) { writeUnsigned(bit ? 1u : 0u, 1); }
    void flush();

private:
    QByteArray &out_;
    std::uint32_t pending_ = 0; // bits not yet written, in the low pendingCount_ bits
    int pendingCount_ = 0;
};

void writeRect(QByteArray &out, const Rect &rect);
void writeMatrix(QByteArray &out, const Matrix &matrix);

} // namespace swf
